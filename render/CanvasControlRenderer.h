#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "host/object/RecordField.h"
#include "host/scene/Component.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

namespace host {
class Canvas;
class Renderer;
class SceneObject;
}  // namespace host

class CanvasControlRenderer;

struct CanvasControlRendererState final : host::EngineService {
    explicit CanvasControlRendererState(host::Engine&) {}
    std::map<const CanvasControlRenderer*, bool> AllInstances;
    std::map<const host::SceneObject*, std::vector<CanvasControlRenderer*>> AllDependencies;
};

// Renumbers the sorting orders of every renderer under an effect or model
// shown in a view so that they sit just below or just above the nearest
// canvas: authored orders below BaseSortOrder draw under the canvas, the
// others over it, one order per distinct authored level, in their authored
// relation. Authored orders are captured the first time a renderer is seen,
// so renumbering again never compounds.
class CanvasControlRenderer final : public host::Component {
public:
    struct SavedOrder {
        host::Ref<host::Renderer> Renderer;
        std::int32_t OriginOrder = 0;
        static auto RecordFields() {
            return std::make_tuple(host::RecordField{"Renderer", &SavedOrder::Renderer},
                                   host::RecordField{"OriginOrder", &SavedOrder::OriginOrder});
        }
    };

    static inline host::ServiceSlot<CanvasControlRendererState, &CanvasControlRendererState::AllInstances> AllInstances;
    static inline host::ServiceSlot<CanvasControlRendererState, &CanvasControlRendererState::AllDependencies>
        AllDependencies;

    std::int32_t BaseSortOrder = 10;
    std::int32_t ForceAddSortOrder = 0;
    host::Ref<host::Canvas> ParentCanvas;
    bool AutoApply = false;
    std::vector<SavedOrder> Orders;
    std::int32_t _lastSortingOrder = INT_MIN;

    void ApplyRenderer(host::SceneObject* go, bool forceUpdate);
    void Apply(bool forceUpdateParent);
    static void Apply(host::SceneObject* go, host::Canvas* parentCanvas);
    static void Apply(host::SceneObject* go, bool forceUpdateParent);
    // Renumbers the renderers on `go` and below around the canvas order
    // `sortingOrder`; `savedOrder` keeps the authored orders (a scratch list when null).
    static void ChangeRenderLayer(host::SceneObject* go, std::int32_t sortingOrder, std::int32_t baseOrder,
                                  std::int32_t forceAddSortOrder, std::vector<SavedOrder>* savedOrder);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace resident
