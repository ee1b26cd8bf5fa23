/*
 * Places the canvases, gathers their graphics into sorted draw groups, and uses those groups both
 * for drawing and for pointer hits. Collect is the centre: it updates the layout, walks each
 * separately drawn canvas, sorts the groups and numbers the graphics in draw order. During
 * rendering, the first pipeline callback collects once through BeginRendering, camera and world
 * canvases join the sorted draws of their cameras, and DrawOverlays draws the rest and ends the
 * frame. Group pointers handed out point into groups_ and last only until the next Collect.
 */
#include "host/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/app/Screen.h"
#include "host/graphics/Camera.h"
#include "host/graphics/DrawSettings.h"
#include "host/graphics/RenderContext.h"
#include "host/graphics/RenderPipeline.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasScaler.h"
#include "host/ui/ContentSizeFitter.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Graphic.h"
#include "host/ui/LayoutInterfaces.h"
#include "host/ui/RectMask2D.h"
#include "host/ui/UIRenderer.h"

namespace resident::host {

namespace {

Vec2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Each layer is one bit of the mask: a canvas on layer 5 is seen when the bit of value 32 is set.
bool Sees(const Camera& camera, const Canvas& root) {
    return (camera.cullingMask & (1 << root.sceneObject().layer)) != 0;
}

// The camera of a canvas in camera mode, when it can draw it.
Camera* ScreenCamera(const Canvas& root) {
    if (root.renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    Camera* camera = root.worldCamera.get();
    return camera && camera->isActiveAndEnabled() ? camera : nullptr;
}

// Sizes and places a root canvas so that it fills the screen or its camera's view. World-space
// canvases keep the transform they were given.
void PlaceRoot(Canvas& canvas, Vec2 screen) {
    RectTransform* rt = canvas.sceneObject().rectTransform();
    if (!rt || canvas.renderMode == RenderMode::WorldSpace) return;
    float s = canvas.scaleFactor > 0 ? canvas.scaleFactor : 1;
    Vec2 pivot = rt->pivot();
    Camera* camera = ScreenCamera(canvas);
    if (!camera) {
        // Size and scale cancel out: at factor 2 a screen 1920 wide becomes 960 units drawn at
        // scale 2. World coordinates of an overlay therefore equal screen pixels, which
        // ScreenToRootPoint and the projection in DrawOverlays rely on.
        rt->setSizeDelta(screen / s);
        rt->setRotation(Quaternion::identity());
        rt->setLocalScale({s, s, s});
        rt->setPosition({screen.x * pivot.x, screen.y * pivot.y, 0});
        return;
    }
    Rect px = camera->pixelRect(static_cast<int>(screen.x), static_cast<int>(screen.y));
    if (px.width <= 0 || px.height <= 0) return;
    float d = canvas.planeDistance;
    // The height of the camera's view at the plane distance. Dividing by 360 and not 180 halves
    // the angle while converting it to radians: a field of view of 60 at distance 10 gives 20 *
    // tan(30°), about 11.55.
    float viewHeight = camera->orthographic
                           ? 2 * camera->orthographicSize
                           : 2 * d * std::tan(camera->fieldOfView * std::numbers::pi_v<float> / 360.0f);
    float worldPerPixel = viewHeight / px.height;
    rt->setSizeDelta(px.size() / s);
    rt->setRotation(camera->transform().rotation());
    // One canvas unit covers s pixels, and each pixel covers worldPerPixel in the world at that
    // distance.
    rt->setLocalScale(Vec3{1, 1, 1} * (s * worldPerPixel));
    Vec3 centre = camera->position() + camera->forward() * d;
    // The position is that of the pivot, so it moves away from the view's centre: pivot (0, 0)
    // lands on the lower-left corner and (0.5, 0.5) stays in the middle.
    Vec3 offset = camera->right() * ((pivot.x - 0.5f) * px.width * worldPerPixel) +
                  camera->up() * ((pivot.y - 0.5f) * px.height * worldPerPixel);
    rt->setPosition(centre + offset);
}

// Works from parent to child, so a child's controllers run after the parent has had its chance to
// size and place that child. An inactive object ends the descent for its whole subtree.
void RunLayout(SceneObject& object) {
    if (!object.activeInHierarchy()) return;
    // An object sizes itself before it places its children.
    for (bool fitters : {true, false})
        for (const auto& c : object.components())
            if (auto* controller = dynamic_cast<ILayoutController*>(c.get()); controller && c->isActiveAndEnabled())
                if ((dynamic_cast<ContentSizeFitter*>(c.get()) != nullptr) == fitters) controller->SetLayout();
    for (const auto& child : object.childObjects()) RunLayout(*child);
}

// Layer decides first, then order; the enable sequence settles ties, so of two equal canvases the
// one enabled later is drawn on top.
bool GroupLess(const UIDrawGroup& a, const UIDrawGroup& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
}

// Rectangles that do not meet give an empty one and not a negative size: spans 0 to 10 and 20 to
// 30 give lo 20 and hi 10, and hi is raised to 20.
Rect Intersect(Rect a, Rect b) {
    Vec2 lo{std::max(a.x, b.x), std::max(a.y, b.y)};
    Vec2 hi{std::min(a.x + a.width, b.x + b.width), std::min(a.y + a.height, b.y + b.height)};
    return Rect::MinMax(lo, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
}

// The smallest upright rectangle around the corners. A rotated mask therefore clips to its
// bounding box and not to its slanted outline.
Rect Bounds(const std::array<Vec2, 4>& corners) {
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return Rect::MinMax(lo, hi);
}

// The corners go round the rectangle in order, as InsideQuad needs; a crossed order would break
// its side test.
std::array<Vec2, 4> CornersIn(const RectTransform& rt, const Matrix4& toRoot) {
    Rect r = rt.rect();
    std::array<Vec2, 4> out;
    const Vec3 local[4] = {
        {r.x, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0}};
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = toRoot.MultiplyPoint(local[i]).xy();
    return out;
}

// Inside a convex quadrilateral given in order, either winding.
bool InsideQuad(const std::array<Vec2, 4>& q, Vec2 p) {
    bool positive = false, negative = false;
    for (std::size_t i = 0; i < 4; ++i) {
        Vec2 a = q[i], b = q[(i + 1) % 4];
        // The sign tells on which side of the edge the point lies. A point inside is on the same
        // side of all four edges, and one exactly on an edge gives 0, which counts as inside.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross > 0) positive = true;
        if (cross < 0) negative = true;
    }
    return !(positive && negative);
}

// What stays the same for the whole walk of one group; the clip changes on the way down and is
// passed by value instead.
struct WalkState {
    Matrix4 rootFromWorld;
    float pixelsPerUnit;
};

// Adds an object's graphics before those of its children, so children are drawn over their parent
// and later siblings over earlier ones. As the clip is a copy, a mask affects its own subtree and
// not the siblings beside it.
void Walk(SceneObject& object, const WalkState& state, bool clipped, Rect clip, bool isGroupRoot,
          std::vector<UIDrawItem>& out) {
    if (!object.activeInHierarchy()) return;
    // The group's own canvas also draws separately, so without this exemption the walk would stop
    // at its first object.
    if (!isGroupRoot)
        for (Canvas* c : object.GetComponents<Canvas>())
            if (c->isActiveAndEnabled() && c->drawsSeparately()) return;  // drawn as a group of its own
    RectTransform* rt = object.rectTransform();
    Matrix4 toRoot = state.rootFromWorld * object.transform().localToWorldMatrix();
    if (rt)
        if (auto* mask = object.GetComponent<RectMask2D>(); mask && mask->isActiveAndEnabled()) {
            Rect own = Bounds(CornersIn(*rt, toRoot));
            // Nested masks narrow each other. This happens before the graphics are added, so a
            // mask also clips the graphics on its own object.
            clip = clipped ? Intersect(clip, own) : own;
            clipped = true;
        }
    if (rt)
        for (Graphic* g : object.GetComponents<Graphic>())
            if (g->isActiveAndEnabled())
                out.push_back({g, toRoot, CornersIn(*rt, toRoot), clip, clipped, state.pixelsPerUnit});
    for (const auto& child : object.childObjects()) Walk(*child, state, clipped, clip, false, out);
}

// The aspect ratio divides by the height, so callers check for an empty pixel rectangle first.
Matrix4 ViewProjection(const Camera& camera, Rect px) {
    return camera.projectionMatrix(px.width / px.height) * camera.worldToCameraMatrix();
}

}  // namespace

// Hooks into the pipeline at two points: once per camera to add canvases to its sorted draws, and
// after the cameras for the overlays. Both callbacks capture this, so the destructor has to remove
// them.
UISystem::UISystem(Engine& engine) : engine_(engine), renderer_(std::make_unique<UIRenderer>()) {
    RenderPipeline& pipeline = engine.Service<RenderPipeline>();
    // A user interface takes pointer input from its first frame on.
    engine.Service<EventSystem>();
    sourceListener_ = pipeline.AddTransparentDrawSource(
        [this](const Camera& camera, std::vector<SortedDraw>& draws) { AddCameraDraws(camera, draws); });
    screenListener_ = pipeline.AddAfterCamerasRendering(
        [this](RenderContext& context, RenderTexture& screen, int cameras) { DrawOverlays(context, screen, cameras); });
}

UISystem::~UISystem() {
    // The pipeline outlives this service (it was created first); it must stop calling in.
    if (auto* pipeline = engine_.FindService<RenderPipeline>()) {
        pipeline->RemoveListener(screenListener_);
        pipeline->RemoveListener(sourceListener_);
    }
}

UISystem& UISystem::Current() {
    return Engine::Current().Service<UISystem>();
}

// A canvas is listed once however often it registers, but each call hands out a higher sequence
// number.
std::uint64_t UISystem::Register(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
    return nextSequence_++;
}

void UISystem::Unregister(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

void UISystem::UpdateLayout() {
    Vec2 screen = ScreenSize();
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    for (Canvas* root : roots) {
        // The scale factor has to be settled before PlaceRoot, which divides the screen size by
        // it.
        if (auto* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
            root->scaleFactor = scaler->ComputeScaleFactor(screen);
        PlaceRoot(*root, screen);
    }
    // Layout starts only after all the roots have their size. It runs over the local list, so a
    // canvas that registers meanwhile does not disturb the loop.
    for (Canvas* root : roots) RunLayout(root->sceneObject());
}

void UISystem::CollectGroup(UIDrawGroup& group) {
    Canvas& root = *group.root;
    float ppu = root.scaleFactor > 0 ? root.scaleFactor : 1;
    // The space is that of the root even when the group belongs to a nested canvas, so corners,
    // clips and hit points can be compared without further conversion.
    WalkState state{root.transform().worldToLocalMatrix(), ppu};
    Walk(group.canvas->sceneObject(), state, false, {}, true, group.items);
}

// Rebuilds everything on each call, layout included, and so invalidates earlier pointers into
// groups_. Camera and world groups come before the overlays, whatever their sorting layers,
// because overlays are drawn after the cameras.
const std::vector<UIDrawGroup>& UISystem::Collect() {
    UpdateLayout();
    groups_.clear();
    std::vector<UIDrawGroup> overlays, cameraGroups;
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled() || !c->drawsSeparately()) continue;
        UIDrawGroup g;
        g.canvas = c;
        g.root = c->rootCanvas();
        g.layer = c->sortingLayerID;
        g.order = c->sortingOrder;
        g.sequence = c->enableSequence();
        g.world = g.root->renderMode == RenderMode::WorldSpace;
        // A canvas in camera mode whose camera is missing or disabled gets null here and is
        // treated as an overlay, in line with how PlaceRoot sizes it.
        g.camera = g.world ? nullptr : ScreenCamera(*g.root);
        g.overlay = !g.world && !g.camera;
        CollectGroup(g);
        (g.overlay ? overlays : cameraGroups).push_back(std::move(g));
    }
    std::stable_sort(cameraGroups.begin(), cameraGroups.end(), GroupLess);
    std::stable_sort(overlays.begin(), overlays.end(), GroupLess);
    for (auto& g : cameraGroups) groups_.push_back(std::move(g));
    for (auto& g : overlays) groups_.push_back(std::move(g));
    // One counter runs through all groups, so a higher depth means drawn later, and Raycast can
    // compare graphics from different canvases.
    int depth = 0;
    for (auto& g : groups_)
        for (auto& item : g.items) item.graphic->depth_ = depth++;
    return groups_;
}

// Converts a screen point to the root canvas's plane. Returns false, with rootPoint untouched,
// when the camera's view is empty or its ray does not reach the plane.
bool UISystem::ScreenToRootPoint(const Canvas& root, Vec2 screenPoint, Vec2& rootPoint) {
    Camera* camera = root.eventCamera();
    Matrix4 rootFromWorld = root.transform().worldToLocalMatrix();
    if (!camera) {
        // Without a camera, screen pixels serve as world coordinates on the plane z = 0.
        rootPoint = rootFromWorld.MultiplyPoint({screenPoint.x, screenPoint.y, 0}).xy();
        return true;
    }
    Rect px = camera->pixelRect(Screen::width(), Screen::height());
    if (px.width <= 0 || px.height <= 0) return false;
    Matrix4 inverse = ViewProjection(*camera, px).inverse();
    // Maps the camera's pixel rectangle to the range -1 to 1: x 600 in a view that starts at 0 and
    // is 800 wide gives 0.5.
    Vec2 ndc{2 * (screenPoint.x - px.x) / px.width - 1, 2 * (screenPoint.y - px.y) / px.height - 1};
    auto unproject = [&](float z) {
        // The inverse of a perspective projection leaves w different from 1, so the division is
        // needed to get a world position.
        Vec4 p = inverse * Vec4{ndc.x, ndc.y, z, 1};
        return Vec3{p.x / p.w, p.y / p.w, p.z / p.w};
    };
    // The ray in the root's space meets its plane z = 0.
    Vec3 nearPoint = rootFromWorld.MultiplyPoint(unproject(-1));
    Vec3 farPoint = rootFromWorld.MultiplyPoint(unproject(1));
    float dz = farPoint.z - nearPoint.z;
    // Both ends at nearly the same z mean that the ray runs along the plane, and the division
    // below would blow up.
    if (std::abs(dz) < 1e-9f) return false;
    // The fraction of the way from the near to the far point: z going from 5 to -15 gives -5 /
    // -20, or 0.25. A negative value means the plane lies behind the near point.
    float t = -nearPoint.z / dz;
    if (t < 0) return false;
    Vec3 hit = nearPoint + (farPoint - nearPoint) * t;
    rootPoint = hit.xy();
    return true;
}

// Collects afresh, so hits match the present state of the objects and not the last drawn frame.
// The result runs from the topmost graphic down.
std::vector<RaycastResult> UISystem::Raycast(Vec2 screenPoint) {
    Collect();
    std::vector<RaycastResult> hits;
    for (const UIDrawGroup& g : groups_) {
        Vec2 p;
        if (!ScreenToRootPoint(*g.root, screenPoint, p)) continue;
        Camera* camera = g.root->eventCamera();
        for (const UIDrawItem& item : g.items) {
            Graphic* graphic = item.graphic;
            if (!graphic->raycastTarget) continue;
            // Both tests work in the root's space, where p, the clip and the corners live. The
            // part of a graphic hidden by a mask takes no hits.
            if (item.clipped && !item.clip.Contains(p)) continue;
            if (!InsideQuad(item.corners, p)) continue;
            // The graphic's own test gets the point in its local space, hence the inverse of its
            // matrix to the root.
            if (!graphic->Raycast(item.toRoot.inverse().MultiplyPoint({p.x, p.y, 0}).xy())) continue;
            RaycastResult r;
            r.sceneObject = &graphic->sceneObject();
            r.graphic = graphic;
            r.canvas = g.canvas;
            r.eventCamera = camera;
            r.sortingLayer = g.layer;
            r.sortingOrder = g.order;
            r.depth = graphic->depth();
            r.screenPosition = screenPoint;
            hits.push_back(std::move(r));
        }
    }
    std::sort(hits.begin(), hits.end(),
              [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    return hits;
}

void UISystem::BeginRendering() {
    // Hit tests earlier in the frame collected before components ran; draw what they made of it.
    if (rendering_) return;
    // Stays set until DrawOverlays clears it, so the many callbacks of one frame share a single
    // collection and the pointers they took into groups_ are not invalidated by the next callback.
    rendering_ = true;
    Collect();
    stats_ = {};
    stats_.groups = static_cast<int>(groups_.size());
    for (const UIDrawGroup& g : groups_) stats_.graphics += static_cast<int>(g.items.size());
}

std::vector<const UIDrawGroup*> UISystem::GroupsSeenBy(const Camera& camera) const {
    std::vector<const UIDrawGroup*> seen;
    // A canvas in camera mode belongs to exactly one camera, while a world canvas shows in any
    // camera whose mask includes its layer.
    for (const UIDrawGroup& g : groups_)
        if (g.camera == &camera || (g.world && Sees(camera, *g.root))) seen.push_back(&g);
    return seen;
}

int UISystem::Draw(RenderContext& context, std::span<const UIDrawGroup* const> groups) {
    BeginRendering();
    int calls = renderer_->Draw(context, groups);
    stats_.drawCalls += calls;
    return calls;
}

void UISystem::AddCameraDraws(const Camera& camera, std::vector<SortedDraw>& draws) {
    BeginRendering();
    if (!drawCameraCanvases) return;
    for (const UIDrawGroup* g : GroupsSeenBy(camera)) {
        SortedDraw d;
        d.sortingLayerID = g->layer;
        d.sortingOrder = g->order;
        // World canvases sort by their real distance from the camera, those in camera mode by the
        // plane distance they were placed at.
        d.distance =
            g->world ? (g->root->transform().position() - camera.position()).magnitude() : g->root->planeDistance;
        // Runs later, when the pipeline reaches this entry, so groups_ must not be rebuilt before
        // then. Each group is drawn by itself to let other transparent draws fall between two
        // canvases.
        d.draw = [this, g](RenderContext& context) {
            const UIDrawGroup* one[] = {g};
            stats_.drawCalls += renderer_->Draw(context, one);
        };
        draws.push_back(std::move(d));
    }
}

void UISystem::DrawOverlays(RenderContext& context, RenderTexture& screen, int camerasRendered) {
    BeginRendering();
    std::vector<const UIDrawGroup*> overlays;
    for (const UIDrawGroup& g : groups_)
        if (g.overlay) overlays.push_back(&g);
    // Nothing else drew on the screen this frame: do not show the last one under the interface.
    if (camerasRendered == 0) UIRenderer::Clear(screen);
    Vec2 size = ScreenSize();
    Matrix4 projection;
    // Maps pixels to the range -1 to 1 with the origin at the lower left: on a screen 1920 wide, x
    // 960 becomes 960 * 2 / 1920 - 1 = 0. The view matrix is the identity because overlays already
    // stand in pixel coordinates.
    projection.m = {{{2 / size.x, 0, 0, 0}, {0, 2 / size.y, 0, 0}, {0, 0, -1, 0}, {-1, -1, 0, 1}}};
    context.SetMatrices(Matrix4::identity(), projection);
    stats_.drawCalls += renderer_->Draw(context, overlays);
    // The overlays close the pipeline's frame: the next one collects anew.
    rendering_ = false;
}

namespace RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, Vec2& localPoint) {
    const Canvas* canvas = rect.sceneObject().GetComponentInParent<Canvas>(true);
    if (!canvas) {
        // With no canvas above it, the rectangle is taken to lie in screen pixels, as an overlay
        // would.
        localPoint = rect.InverseTransformPoint({screenPoint.x, screenPoint.y, 0}).xy();
        return true;
    }
    const Canvas* root = canvas->rootCanvas();
    Vec2 rootPoint;
    if (!UISystem::ScreenToRootPoint(*root, screenPoint, rootPoint)) return false;
    // Goes through world space because the rectangle may be nested, rotated or scaled differently
    // from the root.
    Vec3 world = root->transform().TransformPoint({rootPoint.x, rootPoint.y, 0});
    localPoint = rect.InverseTransformPoint(world).xy();
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint) {
    Vec2 local;
    // A point that misses the canvas plane stops at the first test, so the unset local point is
    // never used.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) && rect.rect().Contains(local);
}

}  // namespace RectTransformUtility

}  // namespace resident::host
