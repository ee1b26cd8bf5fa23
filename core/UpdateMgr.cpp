/*
 * Keeps interval callbacks in _updates and fires the due ones from LateUpdate(), timed by the
 * engine's real-time clock. AddUpdate() and RemoveUpdate() just queue entries; LateUpdate() merges
 * additions, takes out removals, walks the list and finally sweeps entries whose owner or action
 * is gone.
 */
#include "core/UpdateMgr.h"

#include <algorithm>

#include "host/app/Application.h"
#include "host/log/Log.h"
#include "host/text/Format.h"
#include "host/time/Time.h"

namespace resident {

void UpdateMgr::AddUpdate(host::SceneObject* go, float intervelInSeconds, UpdateAction action, bool autoStart) {
    auto entry = std::make_shared<UpdateInternal>();
    entry->SceneObject = go;
    entry->Action = std::move(action);
    entry->Intervel = intervelInSeconds;
    entry->NextUpdateTime = host::Time::realtimeSinceStartup() + intervelInSeconds;
    _added.push_back(entry);
    // This first call runs inside AddUpdate() and does not shift the schedule: registered at 10.0
    // with an interval of 2, the entry is still due at 12.0.
    if (go && !go->isDestroyed() && go->activeInHierarchy() && autoStart && entry->Action) entry->Action();
}

void UpdateMgr::RemoveUpdate(host::SceneObject* go) {
    Select(go, nullptr);
}

void UpdateMgr::RemoveUpdate(host::SceneObject* go, const UpdateAction& action) {
    Select(go, &action);
}

void UpdateMgr::Select(host::SceneObject* go, const UpdateAction* action) {
    std::size_t before = _removed.size();
    for (const auto& entry : _updates) {
        bool gone = !entry->SceneObject.alive();
        bool mine = go && entry->SceneObject.Is(go) && (!action || entry->Action == *action);
        // Entries with a dead owner are queued too, whichever object the caller named.
        if (gone || mine) _removed.push_back(entry);
    }
    if (host::Application::isEditor())
        host::Log::Info(host::Format("Update Manager RemoveUpdate [{0}] : {1}", _removed.size() - before,
                                     go ? go->name() : std::string()));
}

bool UpdateMgr::IsDead(const UpdateInternal& entry) {
    return !entry.SceneObject.alive() || !entry.Action;
}

void UpdateMgr::LateUpdate() {
    if (!_added.empty()) {
        _updates.insert(_updates.end(), _added.begin(), _added.end());
        _added.clear();
    }
    if (!_removed.empty()) {
        for (const auto& entry : _removed) {
            auto it = std::find(_updates.begin(), _updates.end(), entry);
            // Two removals before one late update can queue the same entry twice; the second
            // search then finds nothing.
            if (it != _updates.end()) _updates.erase(it);
        }
        _removed.clear();
    }

    float now = host::Time::realtimeSinceStartup();
    bool anyDead = false;
    // By index: the walk itself never changes the list, but an action that
    // throws leaves it mid-way and the frame loop carries on.
    for (std::size_t i = 0; i < _updates.size(); ++i) {
        UpdateInternal& entry = *_updates[i];
        if (IsDead(entry)) {
            anyDead = true;
            continue;
        }
        if (entry.NextUpdateTime > now) continue;
        // Counted from now, so missed intervals are not made up: due at 5.0 with interval 1 and
        // reached at 7.3, it is next due at 8.3. Setting it before the call makes a throwing
        // action wait its interval too.
        entry.NextUpdateTime = now + entry.Intervel;
        if (entry.SceneObject->activeInHierarchy()) entry.Action();
    }
    if (anyDead) std::erase_if(_updates, [](const Entry& e) { return IsDead(*e); });
    if (host::Application::isEditor()) UpdateCount = static_cast<std::int32_t>(_updates.size());
}

}  // namespace resident
