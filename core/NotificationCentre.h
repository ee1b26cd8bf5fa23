#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/INotificationCentre.h"
#include "core/NotificationKey.h"
#include "core/StringHash.h"
#include "host/scene/Component.h"

namespace resident {

// The resident event bus. Observers are kept per key; a key's list is sorted
// by priority and registration order on the first post after it changed, and
// the sorted list is reused until the next registration or removal. Callbacks
// may post, register and remove while a delivery runs: the walk goes by index
// over the list it started with and sees every change made to it (appended
// records are delivered in the same walk). A sort
// while a walk is on the list puts the sorted records in a new list and leaves
// the walk on the old one.
//
// A delivery copies no shared pointer (with worker threads alive each copy is
// an atomic operation): lists and records that leave the centre while a walk
// runs are kept until the outermost post returns.
class NotificationCentre final : public host::Component, public INotificationCentre {
public:
    static constexpr float kCleanUpInterval = 5.0f;

    NotificationCentre();

    NC_ObserverPtr Add(const host::Owner& observer, std::string_view key, std::function<void()> method) override;
    NC_ObserverPtr Add(const host::Owner& observer, std::string_view key, std::function<void(Notify&)> method) override;
    NC_ObserverPtr AddForView(host::SceneObject* observer, std::string_view key, std::function<void()> method) override;
    NC_ObserverPtr AddForView(host::SceneObject* observer, std::string_view key,
                              std::function<void(Notify&)> method) override;
    void RemoveAll(const host::Owner& observer, std::string_view key) override;
    void Remove(const host::Owner& observer, std::string_view key, std::string_view observerKey) override;
    // Drops the records of `observer` (and those without a listener) under every key.
    void RemoveToNaked(const host::Owner& observer);
    void Post(std::string_view key) override;
    void Post(std::string_view key, Notify& notify) override;
    void Post(std::string_view key, std::shared_ptr<NotifyTable> table) override;
    void Post(const NotificationKey& key) override;
    void Post(const NotificationKey& key, std::shared_ptr<NotifyTable> table) override;
    bool HasObservers(std::string_view key) const override;

    // Unscaled time at which the next liveness sweep is due.
    float CleanUpTime = 0;

protected:
    void LateUpdate() override;

private:
    using ObserverList = std::vector<NC_ObserverPtr>;
    // Everything the centre keeps for one name. Entries are never erased, so
    // a NotificationKey may point at one for the centre's whole life.
    struct KeyEntry {
        std::unique_ptr<ObserverList> list = std::make_unique<ObserverList>();
        std::int32_t createIndex = 0;
        bool sorted = false;
        // Walks running over `list` (not over a list it replaced).
        std::uint32_t walkers = 0;
    };
    class WalkScope;

    NC_ObserverPtr Add_Internal(const host::Owner& observer, std::string_view key, std::function<void()> action,
                                std::function<void(Notify&)> action2);
    NC_ObserverPtr BindToView(NC_ObserverPtr record, host::SceneObject* observer);
    KeyEntry* Find(std::string_view key);
    KeyEntry* Find(const NotificationKey& key);
    // A post through a key that does not know its entry in this centre yet.
    void PostFirst(const NotificationKey& key);
    // Delivers a record of the centre's own, with `table` as its payload.
    void PostOwn(KeyEntry& entry, std::string_view key, std::shared_ptr<NotifyTable>* table);
    void Walk(KeyEntry& entry, Notify& no);
    void SortKey(KeyEntry& entry);
    // Removes the records `drop` picks, keeping them alive while a walk runs.
    template <class Pred>
    void EraseRecords(ObserverList& list, Pred drop);
    void ReleaseRetired();
    void Sweep();
    // A record the centre delivers itself, reused across posts at the same
    // nesting depth so that posting allocates nothing once warmed up.
    Notify& TakeScratch();
    // The scratch record of this depth when it can be delivered as it stands
    // (nobody kept it, it names `key`, it carries no sender or payload), else null.
    Notify* ReadyScratch(std::string_view key);
    // The scratch record of this depth made ready to deliver `key`.
    [[gnu::noinline]] Notify& PrepareScratch(std::string_view key);

    StringMap<KeyEntry> _events;
    std::vector<std::shared_ptr<Notify>> scratch_;
    std::size_t postDepth_ = 0;
    // Goes up at every change to any key's list, so a walk knows when to read its list's storage again.
    std::uint64_t listEdits_ = 0;
    std::vector<NC_ObserverPtr> retiredRecords_;
    std::vector<std::unique_ptr<ObserverList>> retiredLists_;
    // Tells this centre's cached key entries from those of a centre that used to be at its address.
    const std::uint64_t serial_;
};

}  // namespace resident
