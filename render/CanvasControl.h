#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "host/scene/Component.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

namespace host {
class Canvas;
class SceneObject;
}  // namespace host

class CanvasControl;

struct CanvasControlState final : host::EngineService {
    explicit CanvasControlState(host::Engine&) {}
    std::map<const CanvasControl*, bool> AllInstances;
    std::map<const host::SceneObject*, std::vector<CanvasControl*>> AllDependencies;
};

// Gives a nested canvas its own sorting: the order of the nearest canvas
// above it plus SortingOrderDelta, with override sorting on.
class CanvasControl final : public host::Component {
public:
    // Every enabled instance (the value is always true).
    static inline host::ServiceSlot<CanvasControlState, &CanvasControlState::AllInstances> AllInstances;
    static inline host::ServiceSlot<CanvasControlState, &CanvasControlState::AllDependencies> AllDependencies;

    std::int32_t SortingOrderDelta = 0;
    host::Ref<host::Canvas> MyCanvas;
    host::Ref<host::Canvas> ParentCanvas;
    bool AutoApply = false;

    void Apply(bool forceGetParent);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace resident
