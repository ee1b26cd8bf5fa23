#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/UpdateAction.h"
#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"

namespace resident {

// One interval callback of UpdateMgr.
struct UpdateInternal {
    // The owner: the entry dies with it and is not called while it is inactive.
    host::Ref<host::SceneObject> SceneObject;
    UpdateAction Action;
    float Intervel = 0;
    // Real time since start-up at which the entry is next due.
    float NextUpdateTime = 0;
};

// Calls registered callbacks at fixed intervals of real time in the late
// update. Registrations and removals wait for the start of the next late
// update, so callbacks may add and remove while the walk runs.
class UpdateMgr final : public host::Component {
public:
    void AddUpdate(host::SceneObject* go, float intervelInSeconds, UpdateAction action, bool autoStart);
    void RemoveUpdate(host::SceneObject* go);
    void RemoveUpdate(host::SceneObject* go, const UpdateAction& action);

    // Length of _updates, refreshed only inside the editor, for inspection.
    std::int32_t UpdateCount = 0;
    std::size_t activeCount() const { return _updates.size(); }
    std::size_t pendingCount() const { return _added.size(); }

protected:
    void LateUpdate() override;

private:
    using Entry = std::shared_ptr<UpdateInternal>;
    void Select(host::SceneObject* go, const UpdateAction* action);
    static bool IsDead(const UpdateInternal& entry);

    std::vector<Entry> _updates;
    std::vector<Entry> _removed;
    std::vector<Entry> _added;
};

}  // namespace resident
