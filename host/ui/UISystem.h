#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/math/Matrix4.h"
#include "host/math/Rect.h"
#include "host/scene/Engine.h"
#include "host/ui/PointerEventData.h"

namespace resident::host {

class Camera;
class Canvas;
class Graphic;
class RenderContext;
class RenderTexture;
class RectTransform;
class UIRenderer;
struct SortedDraw;

// One graphic as a frame draws it.
struct UIDrawItem {
    Graphic* graphic = nullptr;
    Matrix4 toRoot;               // the graphic's rectangle space to its root canvas's
    std::array<Vec2, 4> corners;  // its rectangle in root canvas space
    Rect clip;                    // in root canvas space; only when `clipped`
    bool clipped = false;
    float pixelsPerUnit = 1;
};

// A canvas ordered on its own (a root, or a nested canvas that overrides
// sorting) with the graphics it draws, in hierarchy order.
struct UIDrawGroup {
    Canvas* canvas = nullptr;
    Canvas* root = nullptr;
    int layer = 0;
    int order = 0;
    std::uint64_t sequence = 0;
    Camera* camera = nullptr;  // who draws it; null for screen overlays and world canvases
    bool overlay = false;
    bool world = false;
    std::vector<UIDrawItem> items;
};

// The engine's user interface: the enabled canvases, their layout, the order
// they draw in, hit-testing for the event system, and the drawing itself
// (camera and world canvases among their camera's transparent renderers, by
// sorting layer and order; overlays after every camera). Created by the first canvas.
class UISystem final : public EngineService {
public:
    explicit UISystem(Engine& engine);
    ~UISystem() override;
    static UISystem& Current();

    // The canvas's place among those enabled with the same sorting.
    std::uint64_t Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // Scales and places root canvases, then runs layout controllers.
    void UpdateLayout();
    // Rebuilds the draw groups: camera canvases in the order cameras render,
    // then the overlays, each part by (sorting layer, sorting order, enabling).
    const std::vector<UIDrawGroup>& Collect();
    const std::vector<UIDrawGroup>& groups() const { return groups_; }

    // The raycast targets under a screen point, topmost first.
    std::vector<RaycastResult> Raycast(Vec2 screenPoint);
    // A screen point on the plane of `root`, in its space; false when the camera does not see the plane.
    static bool ScreenToRootPoint(const Canvas& root, Vec2 screenPoint, Vec2& rootPoint);

    // Camera and world canvases draw among their camera's transparent
    // renderers unless this is off; whoever turns it off draws them itself
    // with GroupsSeenBy and Draw.
    bool drawCameraCanvases = true;
    // The collected groups a camera draws (its camera canvases and the world canvases it sees), in order.
    std::vector<const UIDrawGroup*> GroupsSeenBy(const Camera& camera) const;
    // Draws groups with the context's current matrices (a camera's, for camera and world canvases); the draws issued.
    int Draw(RenderContext& context, std::span<const UIDrawGroup* const> groups);

    struct FrameStats {
        int groups = 0;
        int graphics = 0;
        int drawCalls = 0;
    };
    const FrameStats& lastFrame() const { return stats_; }

private:
    void BeginRendering();
    // Each group a camera draws takes its place among the camera's transparent renderers.
    void AddCameraDraws(const Camera& camera, std::vector<SortedDraw>& draws);
    void DrawOverlays(RenderContext& context, RenderTexture& screen, int camerasRendered);
    void CollectGroup(UIDrawGroup& group);

    Engine& engine_;
    std::vector<Canvas*> canvases_;
    std::uint64_t nextSequence_ = 1;
    std::vector<UIDrawGroup> groups_;
    std::unique_ptr<UIRenderer> renderer_;
    std::uint64_t sourceListener_ = 0;
    std::uint64_t screenListener_ = 0;
    bool rendering_ = false;
    FrameStats stats_;
};

// Conversions between screen points and rectangles, for handlers that follow the pointer.
namespace RectTransformUtility {
// The screen point in `rect`'s local space, on the plane of its canvas; false when it misses the plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, Vec2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint);
}  // namespace RectTransformUtility

}  // namespace resident::host
