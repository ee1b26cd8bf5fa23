#include "core/NotificationCentre.h"

#include <algorithm>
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

// Restores the post depth when a delivery ends, also by an exception that
// escaped a callback's catch (none should, but the depth must stay true).
class DepthGuard {
public:
    explicit DepthGuard(std::size_t& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    std::size_t& depth_;
};

}  // namespace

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
    std::string name(key);
    auto& list = _events[name];
    if (!list) list = std::make_shared<ObserverList>();
    std::int32_t index = ++_createIndex[name];

    auto record = std::make_shared<NC_Observer>();
    record->Key = name;
    record->Action = std::move(action);
    record->Action2 = std::move(action2);
    record->Listener = observer;
    record->CreateIndex = index;
    list->push_back(record);
    _notNeedReorder[name] = false;
    return record;
}

void NotificationCentre::RemoveAll(const host::Owner& observer, std::string_view key) {
    Remove(observer, key, {});
}

void NotificationCentre::Remove(const host::Owner& observer, std::string_view key, std::string_view observerKey) {
    auto it = _events.find(key);
    if (it == _events.end()) return;
    std::erase_if(*it->second, [&](const NC_ObserverPtr& record) {
        if (record->Listener.identity() == nullptr) return true;
        if (!(record->Listener == observer)) return false;
        return observerKey.empty() || record->Key == observerKey;
    });
    _notNeedReorder.insert_or_assign(it->first, false);
}

void NotificationCentre::RemoveToNaked(const host::Owner& observer) {
    for (auto& [key, list] : _events) {
        std::erase_if(*list, [&](const NC_ObserverPtr& record) {
            return record->Listener.identity() == nullptr || record->Listener == observer;
        });
    }
}

std::shared_ptr<Notify> NotificationCentre::TakeScratch() {
    if (postDepth_ >= scratch_.size()) scratch_.push_back(std::make_shared<Notify>(""));
    auto& slot = scratch_[postDepth_];
    // An observer kept the previous record; it is theirs now.
    if (slot.use_count() > 1) slot = std::make_shared<Notify>("");
    return slot;
}

void NotificationCentre::Post(std::string_view key) {
    std::shared_ptr<Notify> no = TakeScratch();
    no->Key.assign(key);
    no->Sender = {};
    no->data.reset();
    Post_Internal(no.get());
}

void NotificationCentre::Post(std::string_view key, Notify& notify) {
    notify.Key.assign(key);
    Post_Internal(&notify);
}

void NotificationCentre::Post(std::string_view key, std::shared_ptr<NotifyTable> table) {
    std::shared_ptr<Notify> no = TakeScratch();
    no->Key.assign(key);
    no->Sender = {};
    no->data = std::move(table);
    Post_Internal(no.get());
    // Unless an observer kept the record, the table is the poster's again.
    if (no.use_count() == 2) no->data.reset();
}

void NotificationCentre::SortKey(const std::string& key, std::shared_ptr<ObserverList>& list) {
    auto sorted = std::make_shared<ObserverList>(*list);
    std::stable_sort(sorted->begin(), sorted->end(), [](const NC_ObserverPtr& a, const NC_ObserverPtr& b) {
        if (a->Priority != b->Priority) return a->Priority < b->Priority;
        return a->CreateIndex < b->CreateIndex;
    });
    list = std::move(sorted);
    _notNeedReorder.insert_or_assign(key, true);
}

void NotificationCentre::Post_Internal(Notify* no) {
    if (no == nullptr || no->Key.empty()) {
        host::Log::Info("Null name sent to Post.");
        return;
    }
    auto it = _events.find(no->Key);
    if (it == _events.end()) return;
    auto order = _notNeedReorder.find(no->Key);
    if (order == _notNeedReorder.end() || !order->second) SortKey(it->first, it->second);

    DepthGuard depth(postDepth_);
    // Held here so that a nested post that re-sorts the key (and replaces the
    // list in _events) does not free the list this walk is on.
    std::shared_ptr<ObserverList> list = it->second;
    bool removalPending = false;
    for (std::size_t i = 0; i < list->size(); ++i) {
        // A callback may append to the list and move its storage, so the
        // record is held by its own reference while it is delivered.
        NC_ObserverPtr record = (*list)[i];
        removalPending |= Deliver(*record, *no);
    }
    if (removalPending) std::erase_if(*list, [](const NC_ObserverPtr& r) { return r->WaitRemove; });
}

bool NotificationCentre::Deliver(NC_Observer& record, Notify& no) {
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
    if (record.Enable) {
        try {
            if (record.Action) record.Action();
            if (record.Action2) record.Action2(no);
        } catch (const std::exception& e) {
            host::Log::Error(std::string(e.what()) + "\n" + host::Log::CurrentStackTrace() + " event " + no.Key);
        } catch (...) {
            host::Log::Error("unknown exception\n" + host::Log::CurrentStackTrace() + " event " + no.Key);
        }
    }
    if (!record.RunOnce) return false;
    record.WaitRemove = true;
    record.Listener = {};
    return true;
}

bool NotificationCentre::HasObservers(std::string_view key) const {
    if (key.empty()) return false;
    auto it = _events.find(key);
    return it != _events.end() && !it->second->empty();
}

void NotificationCentre::LateUpdate() {
    Sweep();
}

void NotificationCentre::Sweep() {
    float now = host::Time::unscaledTime();
    if (CleanUpTime > now) return;
    CleanUpTime = now + kCleanUpInterval;
    for (auto& [key, list] : _events) {
        bool anyMarked = false;
        for (auto& record : *list) {
            bool gone = record->ControlByScene ? SceneObjectGone(*record) : ListenerGone(record->Listener);
            if (gone) record->WaitRemove = true;
            anyMarked |= record->WaitRemove;
        }
        if (anyMarked) std::erase_if(*list, [](const NC_ObserverPtr& r) { return r->WaitRemove; });
    }
}

}  // namespace resident
