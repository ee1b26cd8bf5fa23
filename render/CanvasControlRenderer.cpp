/*
 * Places renderers around a canvas in the sorting order while keeping their authored sequence. The
 * Apply overloads find the control at or above an object, ApplyRenderer decides whether work is
 * needed, and ChangeRenderLayer numbers the renderers. Orders remembers the authored values
 * between passes, since each pass overwrites the renderers' own.
 */
#include "render/CanvasControlRenderer.h"

#include <algorithm>

#include "host/graphics/Renderer.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Canvas.h"

namespace resident {
namespace {
// Returns the order a renderer had when first seen and saves it then. Reading sortingOrder again
// on a later pass would take the previous result for the authored value.
std::int32_t AuthoredOrder(std::vector<CanvasControlRenderer::SavedOrder>& saved, host::Renderer* r) {
    for (const auto& s : saved)
        if (s.Renderer.Is(r)) return s.OriginOrder;
    saved.push_back({host::Ref<host::Renderer>(r), r->sortingOrder});
    return r->sortingOrder;
}
}  // namespace

void CanvasControlRenderer::OnEnable() {
    if (AutoApply) ApplyRenderer(&sceneObject(), true);
    AllInstances.value()[this] = true;
}

void CanvasControlRenderer::OnDisable() {
    AllInstances.value().erase(this);
}

void CanvasControlRenderer::ApplyRenderer(host::SceneObject* go, bool forceUpdate) {
    if (!ParentCanvas || forceUpdate) ParentCanvas = GetComponentInParent<host::Canvas>(true);
    host::Canvas* canvas = ParentCanvas.get();
    if (!canvas) return;
    const std::int32_t s = canvas->sortingOrder;
    // Renderers added while the canvas's order stays the same are placed only by a forced call.
    if (!forceUpdate && s == _lastSortingOrder) return;
    _lastSortingOrder = s;
    ChangeRenderLayer(go, s, BaseSortOrder, ForceAddSortOrder, &Orders);
}

void CanvasControlRenderer::Apply(bool forceUpdateParent) {
    Apply(&sceneObject(), forceUpdateParent);
}

void CanvasControlRenderer::Apply(host::SceneObject* go, host::Canvas* parentCanvas) {
    if (!go) return;
    auto* control = go->GetComponentInParent<CanvasControlRenderer>(true);
    if (!control) return;
    // Given the canvas directly, the unforced call below skips the search unless this is null.
    control->ParentCanvas = parentCanvas;
    control->ApplyRenderer(go, false);
}

void CanvasControlRenderer::Apply(host::SceneObject* go, bool forceUpdateParent) {
    if (!go) return;
    auto* control = go->GetComponentInParent<CanvasControlRenderer>(true);
    if (control) control->ApplyRenderer(go, forceUpdateParent);
}

void CanvasControlRenderer::ChangeRenderLayer(host::SceneObject* go, std::int32_t sortingOrder, std::int32_t baseOrder,
                                              std::int32_t forceAddSortOrder, std::vector<SavedOrder>* savedOrder) {
    if (!go) return;
    std::vector<SavedOrder> scratch;
    // Without a caller's list nothing is remembered, so the renderers' current orders count as
    // authored.
    std::vector<SavedOrder>& saved = savedOrder ? *savedOrder : scratch;
    std::erase_if(saved, [](const SavedOrder& s) { return !s.Renderer; });
    const std::vector<host::Renderer*> renderers = go->GetComponentsInChildren<host::Renderer>(true);
    std::vector<std::int32_t> levels;
    levels.reserve(renderers.size());
    for (host::Renderer* r : renderers) levels.push_back(AuthoredOrder(saved, r) - baseOrder);

    std::vector<std::int32_t> distinct = levels;
    std::sort(distinct.begin(), distinct.end());
    // Equal levels end up sharing one order, and gaps between levels close.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // The index of the first level at or above the base, which is also the number of levels below
    // it.
    const auto i0 = static_cast<std::int32_t>(std::lower_bound(distinct.begin(), distinct.end(), 0) - distinct.begin());
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const auto position =
            static_cast<std::int32_t>(std::lower_bound(distinct.begin(), distinct.end(), levels[i]) - distinct.begin());
        // Below the canvas: S − 1, S − 2, …; at or above it: S + 1, S + 2, ….
        const std::int32_t r = forceAddSortOrder + position - i0;
        // With canvas order 10, no base and no forced addition, authored orders -2, -1, 0 and 5
        // become 8, 9, 11 and 12; the extra 1 keeps the canvas's own 10 free.
        renderers[i]->sortingOrder = sortingOrder + forceAddSortOrder + r + (r >= 0 ? 1 : 0);
    }
}

}  // namespace resident
