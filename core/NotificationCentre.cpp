#include "core/NotificationCentre.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "host/log/Log.h"
#include "host/time/Time.h"

namespace resident {

namespace {

bool ListenerGone(const host::Owner& listener) {
    return listener.identity() == nullptr || !listener.alive();
}

bool SceneObjectGone(const NC_Observer& record) {
    return !record.SceneObject.alive();
}

// Logs the exception a callback threw. Out of line and called from the
// handler, so that the delivery itself keeps a small frame.
[[gnu::noinline, gnu::cold]] void ReportFailure(const Notify& no) {
    try {
        throw;
    } catch (const std::exception& e) {
        host::Log::Error(std::string(e.what()) + "\n" + host::Log::CurrentStackTrace() + " event " + no.Key);
    } catch (...) {
        host::Log::Error("unknown exception\n" + host::Log::CurrentStackTrace() + " event " + no.Key);
    }
}

// Calls the record's callbacks. Each is read again just before its call: the
// first may clear or replace the second.
inline void Invoke(NC_Observer& record, Notify& no) {
    try {
        if (record.Action) record.Action();
        if (record.Action2) record.Action2(no);
    } catch (...) {
        ReportFailure(no);
    }
}

// A once record is retired after its delivery; the callback may have made it
// one, so this is read after the call.
inline bool RetireIfOnce(NC_Observer& record) {
    if (!record.RunOnce) [[likely]]
        return false;
    record.WaitRemove = true;
    record.Listener = {};
    return true;
}

// Delivers one record with every rule applied; true when the record was
// retired by this delivery.
[[gnu::noinline]] bool DeliverChecked(NC_Observer& record, Notify& no) {
    if (ListenerGone(record.Listener)) {
        record.WaitRemove = true;
        return true;
    }
    if (record.ControlByScene) {
        if (SceneObjectGone(record)) {
            record.WaitRemove = true;
            return true;
        }
        if (!record.SceneObject->activeInHierarchy() && !record.IgnoreDisable) return false;
    }
    if (record.Enable) Invoke(record, no);
    return RetireIfOnce(record);
}

// The common record (an enabled registration of a living owner without a
// scene binding) costs a few flag reads and the call; every other record
// goes through DeliverChecked, which applies the same rules in full.
[[gnu::always_inline]] inline bool Deliver(NC_Observer& record, Notify& no) {
    if (record.ControlByScene | !record.Enable || ListenerGone(record.Listener)) [[unlikely]]
        return DeliverChecked(record, no);
    Invoke(record, no);
    return RetireIfOnce(record);
}

bool Retired(const NC_ObserverPtr& record) {
    return record->WaitRemove;
}

std::uint64_t Load8(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Equal text, compared a word at a time without a library call: notification
// names are a few words long and this runs on every post.
inline bool SameText(const std::string& held, std::string_view text) {
    const std::size_t n = text.size();
    if (held.size() != n) return false;
    const char* a = held.data();
    const char* b = text.data();
    if (n < 8) return std::equal(a, a + n, b);
    for (std::size_t i = 0; i + 8 < n; i += 8)
        if (Load8(a + i) != Load8(b + i)) return false;
    return Load8(a + n - 8) == Load8(b + n - 8);
}

std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

}  // namespace

// One walk over a key's current list: counts itself on the entry and keeps
// the post depth, also when an exception escapes a callback's catch (none
// should, but the counts must stay true). When the outermost walk ends, what
// was retired during it is let go.
//
// Both counts are put back from the values the walk found rather than
// decremented: nested walks undo their own steps, so the values match, and
// a plain store does not make the next post wait for a load that follows
// this post's stores.
class NotificationCentre::WalkScope {
public:
    WalkScope(NotificationCentre& centre, KeyEntry& entry)
        : centre_(centre), entry_(entry), list_(*entry.list), depth_(centre.postDepth_), walkers_(entry.walkers) {
        centre_.postDepth_ = depth_ + 1;
        entry_.walkers = walkers_ + 1;
    }
    ~WalkScope() {
        // A sort during the walk gave the entry a new list with counts of its own.
        if (entry_.list.get() == &list_) entry_.walkers = walkers_;
        centre_.postDepth_ = depth_;
        if (depth_ == 0 && !(centre_.retiredRecords_.empty() && centre_.retiredLists_.empty()))
            centre_.ReleaseRetired();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

    ObserverList& list() const { return list_; }

private:
    NotificationCentre& centre_;
    KeyEntry& entry_;
    ObserverList& list_;
    const std::size_t depth_;
    const std::uint32_t walkers_;
};

NotificationCentre::NotificationCentre() : serial_(NextSerial()) {}

NC_ObserverPtr NotificationCentre::Add(const host::Owner& observer, std::string_view key,
                                       std::function<void()> method) {
    return Add_Internal(observer, key, std::move(method), nullptr);
}

NC_ObserverPtr NotificationCentre::Add(const host::Owner& observer, std::string_view key,
                                       std::function<void(Notify&)> method) {
    return Add_Internal(observer, key, nullptr, std::move(method));
}

NC_ObserverPtr NotificationCentre::AddForView(host::SceneObject* observer, std::string_view key,
                                              std::function<void()> method) {
    return BindToView(Add_Internal(host::Owner::Of(observer), key, std::move(method), nullptr), observer);
}

NC_ObserverPtr NotificationCentre::AddForView(host::SceneObject* observer, std::string_view key,
                                              std::function<void(Notify&)> method) {
    return BindToView(Add_Internal(host::Owner::Of(observer), key, nullptr, std::move(method)), observer);
}

NC_ObserverPtr NotificationCentre::BindToView(NC_ObserverPtr record, host::SceneObject* observer) {
    if (!record) return record;
    record->Priority = NC_Observer::kPriorityUI;
    record->ControlByScene = true;
    record->SceneObject = observer;
    return record;
}

NC_ObserverPtr NotificationCentre::Add_Internal(const host::Owner& observer, std::string_view key,
                                                std::function<void()> action, std::function<void(Notify&)> action2) {
    if (key.empty()) {
        host::Log::Info("Null name specificed for notify in Add_Internal.");
        return nullptr;
    }
    if (observer.identity() == nullptr) {
        host::Log::Error(std::string("注册监听不能传空 : ").append(key));
        return nullptr;
    }
    auto it = _events.find(key);
    if (it == _events.end()) it = _events.emplace(std::string(key), KeyEntry{}).first;
    KeyEntry& entry = it->second;

    auto record = std::make_shared<NC_Observer>();
    record->Key = it->first;
    record->Action = std::move(action);
    record->Action2 = std::move(action2);
    record->Listener = observer;
    record->CreateIndex = ++entry.createIndex;
    entry.list->push_back(record);
    ++listEdits_;
    entry.sorted = false;
    return record;
}

template <class Pred>
void NotificationCentre::EraseRecords(ObserverList& list, Pred drop) {
    ++listEdits_;
    if (postDepth_ == 0) {
        std::erase_if(list, drop);
        return;
    }
    // A walk may be delivering one of these records right now.
    auto out = list.begin();
    for (auto& record : list) {
        if (drop(record))
            retiredRecords_.push_back(std::move(record));
        else
            *out++ = std::move(record);
    }
    list.erase(out, list.end());
}

void NotificationCentre::ReleaseRetired() {
    // A record's callbacks may hold objects whose teardown reaches the centre
    // again, so the lists are consumed one at a time and may grow meanwhile.
    while (!retiredRecords_.empty()) {
        NC_ObserverPtr record = std::move(retiredRecords_.back());
        retiredRecords_.pop_back();
    }
    while (!retiredLists_.empty()) {
        std::unique_ptr<ObserverList> list = std::move(retiredLists_.back());
        retiredLists_.pop_back();
    }
}

void NotificationCentre::RemoveAll(const host::Owner& observer, std::string_view key) {
    Remove(observer, key, {});
}

void NotificationCentre::Remove(const host::Owner& observer, std::string_view key, std::string_view observerKey) {
    KeyEntry* entry = Find(key);
    if (!entry) return;
    EraseRecords(*entry->list, [&](const NC_ObserverPtr& record) {
        if (record->Listener.identity() == nullptr) return true;
        if (!(record->Listener == observer)) return false;
        return observerKey.empty() || record->Key == observerKey;
    });
    entry->sorted = false;
}

void NotificationCentre::RemoveToNaked(const host::Owner& observer) {
    for (auto& [key, entry] : _events) {
        EraseRecords(*entry.list, [&](const NC_ObserverPtr& record) {
            return record->Listener.identity() == nullptr || record->Listener == observer;
        });
    }
}

NotificationCentre::KeyEntry* NotificationCentre::Find(std::string_view key) {
    auto it = _events.find(key);
    return it == _events.end() ? nullptr : &it->second;
}

NotificationCentre::KeyEntry* NotificationCentre::Find(const NotificationKey& key) {
    if (key.centre_ == serial_) return static_cast<KeyEntry*>(key.entry_);
    KeyEntry* entry = Find(key.name_);
    // Only found entries are remembered: one for the name may come later.
    if (entry) {
        key.centre_ = serial_;
        key.entry_ = entry;
    }
    return entry;
}

inline Notify& NotificationCentre::TakeScratch() {
    if (postDepth_ >= scratch_.size()) scratch_.push_back(std::make_shared<Notify>(""));
    auto& slot = scratch_[postDepth_];
    // An observer kept the previous record; it is theirs now.
    if (slot.use_count() > 1) slot = std::make_shared<Notify>("");
    return *slot;
}

inline Notify* NotificationCentre::ReadyScratch(std::string_view key) {
    if (postDepth_ >= scratch_.size()) [[unlikely]]
        return nullptr;
    const std::shared_ptr<Notify>& slot = scratch_[postDepth_];
    Notify& no = *slot;
    const bool empty = !no.data && no.Sender.identity() == nullptr && !no.Sender.isEngineObject();
    if (!empty || slot.use_count() != 1 || !SameText(no.Key, key)) [[unlikely]]
        return nullptr;
    return &no;
}

Notify& NotificationCentre::PrepareScratch(std::string_view key) {
    Notify& no = TakeScratch();
    // Posts of one name in a row find it in place already.
    if (no.Key != key) no.Key.assign(key);
    if (no.Sender.identity() != nullptr || no.Sender.isEngineObject()) no.Sender = {};
    if (no.data) no.data.reset();
    return no;
}

void NotificationCentre::Post(std::string_view key) {
    if (key.empty()) {
        host::Log::Info("Null name sent to Post.");
        return;
    }
    KeyEntry* entry = Find(key);
    if (!entry) return;
    Notify* no = ReadyScratch(key);
    Walk(*entry, no ? *no : PrepareScratch(key));
}

void NotificationCentre::Post(std::string_view key, std::shared_ptr<NotifyTable> table) {
    if (key.empty()) {
        host::Log::Info("Null name sent to Post.");
        return;
    }
    if (KeyEntry* entry = Find(key)) PostOwn(*entry, key, &table);
}

void NotificationCentre::Post(const NotificationKey& key) {
    // A remembered entry implies a name: nothing registers under an empty one.
    if (key.centre_ != serial_) [[unlikely]]
        return PostFirst(key);
    KeyEntry& entry = *static_cast<KeyEntry*>(key.entry_);
    Notify* no = ReadyScratch(key.name());
    Walk(entry, no ? *no : PrepareScratch(key.name()));
}

void NotificationCentre::PostFirst(const NotificationKey& key) {
    if (key.name().empty()) {
        host::Log::Info("Null name sent to Post.");
        return;
    }
    if (KeyEntry* entry = Find(key)) PostOwn(*entry, key.name(), nullptr);
}

void NotificationCentre::Post(const NotificationKey& key, std::shared_ptr<NotifyTable> table) {
    if (key.name().empty()) {
        host::Log::Info("Null name sent to Post.");
        return;
    }
    if (KeyEntry* entry = Find(key)) PostOwn(*entry, key.name(), &table);
}

void NotificationCentre::Post(std::string_view key, Notify& notify) {
    notify.Key.assign(key);
    if (notify.Key.empty()) {
        host::Log::Info("Null name sent to Post.");
        return;
    }
    if (KeyEntry* entry = Find(notify.Key)) Walk(*entry, notify);
}

void NotificationCentre::PostOwn(KeyEntry& entry, std::string_view key, std::shared_ptr<NotifyTable>* table) {
    const std::size_t depth = postDepth_;
    Notify& no = PrepareScratch(key);
    if (table) no.data = std::move(*table);
    Walk(entry, no);
    // Unless an observer kept the record, the table is the poster's again.
    if (table && scratch_[depth].use_count() == 1) scratch_[depth]->data.reset();
}

void NotificationCentre::SortKey(KeyEntry& entry) {
    auto byPriority = [](const NC_ObserverPtr& a, const NC_ObserverPtr& b) {
        if (a->Priority != b->Priority) return a->Priority < b->Priority;
        return a->CreateIndex < b->CreateIndex;
    };
    entry.sorted = true;
    ++listEdits_;
    if (entry.walkers == 0) {
        std::stable_sort(entry.list->begin(), entry.list->end(), byPriority);
        return;
    }
    // The running walks go on over the list they started with.
    auto sorted = std::make_unique<ObserverList>(*entry.list);
    std::stable_sort(sorted->begin(), sorted->end(), byPriority);
    retiredLists_.push_back(std::move(entry.list));
    entry.list = std::move(sorted);
    entry.walkers = 0;
}

[[gnu::always_inline]] inline void NotificationCentre::Walk(KeyEntry& entry, Notify& no) {
    if (!entry.sorted) [[unlikely]]
        SortKey(entry);
    // By index: a callback may append to the list (and move its storage) or
    // remove from it. The walk keeps the list's storage and length at hand
    // and reads them again only after a callback changed some list, so that
    // the next record's address does not wait on a reload after every call.
    // They are read before the walk counts itself: a load that follows a
    // store to an address equal in its low bits waits for that store, and
    // where the heap puts the list decides whether they are.
    ObserverList& list = *entry.list;
    std::uint64_t seen = listEdits_;
    NC_ObserverPtr* records = list.data();
    std::size_t count = list.size();
    WalkScope walk(*this, entry);
    bool removalPending = false;
    for (std::size_t i = 0; i < count; ++i) {
        removalPending |= Deliver(*records[i], no);
        if (listEdits_ != seen) [[unlikely]] {
            seen = listEdits_;
            records = list.data();
            count = list.size();
        }
    }
    if (removalPending) EraseRecords(list, Retired);
}

bool NotificationCentre::HasObservers(std::string_view key) const {
    if (key.empty()) return false;
    auto it = _events.find(key);
    return it != _events.end() && !it->second.list->empty();
}

void NotificationCentre::LateUpdate() {
    Sweep();
}

void NotificationCentre::Sweep() {
    float now = host::Time::unscaledTime();
    if (CleanUpTime > now) return;
    CleanUpTime = now + kCleanUpInterval;
    for (auto& [key, entry] : _events) {
        bool anyMarked = false;
        for (auto& record : *entry.list) {
            bool gone = record->ControlByScene ? SceneObjectGone(*record) : ListenerGone(record->Listener);
            if (gone) record->WaitRemove = true;
            anyMarked |= record->WaitRemove;
        }
        if (anyMarked) EraseRecords(*entry.list, Retired);
    }
}

}  // namespace resident
