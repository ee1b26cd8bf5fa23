#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/INotificationCentre.h"
#include "core/StringHash.h"
#include "host/scene/Component.h"

namespace resident {

// The resident event bus. Observers are kept per key; a key's list is sorted
// by priority and registration order on the first post after it changed, and
// the sorted list is reused until the next registration or removal. Callbacks
// may post, register and remove while a delivery runs: the walk goes by index
// over the list it started with and reads its length at every step.
class NotificationCentre final : public host::Component, public INotificationCentre {
public:
    static constexpr float kCleanUpInterval = 5.0f;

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
    bool HasObservers(std::string_view key) const override;

    // Unscaled time at which the next liveness sweep is due.
    float CleanUpTime = 0;

protected:
    void LateUpdate() override;

private:
    using ObserverList = std::vector<NC_ObserverPtr>;

    NC_ObserverPtr Add_Internal(const host::Owner& observer, std::string_view key, std::function<void()> action,
                                std::function<void(Notify&)> action2);
    NC_ObserverPtr BindToView(NC_ObserverPtr record, host::SceneObject* observer);
    void Post_Internal(Notify* no);
    // Delivers one record; true when the record was retired by this delivery.
    bool Deliver(NC_Observer& record, Notify& no);
    void SortKey(const std::string& key, std::shared_ptr<ObserverList>& list);
    void Sweep();
    // A record the centre delivers itself, reused across posts at the same
    // nesting depth so that posting allocates nothing once warmed up.
    std::shared_ptr<Notify> TakeScratch();

    StringMap<std::shared_ptr<ObserverList>> _events;
    StringMap<bool> _notNeedReorder;
    StringMap<std::int32_t> _createIndex;
    std::vector<std::shared_ptr<Notify>> scratch_;
    std::size_t postDepth_ = 0;
};

}  // namespace resident
