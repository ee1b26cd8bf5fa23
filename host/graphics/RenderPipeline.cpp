/*
 * Drives a frame: each camera is culled for, cleared, offered to callbacks and passes, and drawn
 * opaque first, then transparent. The constructor hooks Render to the engine's render phase;
 * Render walks the base cameras by depth and hands each one, then its overlays, to RenderCamera.
 * The cull list, pass queue, draw context and sorted draws are shared members refilled per camera,
 * so one camera must finish before the next starts. Removing a callback just empties its entry,
 * and the empty entries are erased before the loops over them begin.
 */
#include "host/graphics/RenderPipeline.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "host/graphics/Camera.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/RenderTexture.h"
#include "host/graphics/Renderer.h"
#include "host/scene/SceneObject.h"

namespace resident::host {
namespace {
// Stable and allocation-free (std::stable_sort takes a scratch buffer); the
// lists sorted per frame are short.
template <class T, class Less>
void InsertionSort(std::vector<T>& items, Less less) {
    // Because less is strict, an item stops behind its equals: depths 2, 0a, 0b become 0a, 0b, 2.
    for (std::size_t i = 1; i < items.size(); ++i) {
        T item = items[i];
        std::size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = item;
    }
}
}  // namespace

RenderPipeline::RenderPipeline(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddFrameHook(FramePhase::Render, [this] { Render(); });
}

// The hook's lambda holds this pointer, so the hook must not outlive the pipeline.
RenderPipeline::~RenderPipeline() {
    engine_.RemoveFrameHook(hook_);
}

RendererFeature& RenderPipeline::AddFeature(std::unique_ptr<RendererFeature> feature) {
    // Create runs before the feature joins the list, so a feature whose Create throws is never
    // asked for passes.
    feature->Create();
    features_.push_back(std::move(feature));
    return *features_.back();
}

RenderPipeline::ListenerId RenderPipeline::AddBeginCameraRendering(CameraListener listener) {
    // One counter numbers camera listeners, screen listeners and draw sources alike, so an id
    // names a single entry across the three lists.
    listeners_.push_back({nextListener_, true, std::move(listener)});
    return nextListener_++;
}

RenderPipeline::ListenerId RenderPipeline::AddEndCameraRendering(CameraListener listener) {
    listeners_.push_back({nextListener_, false, std::move(listener)});
    return nextListener_++;
}

RenderPipeline::ListenerId RenderPipeline::AddAfterCamerasRendering(ScreenListener listener) {
    screenListeners_.push_back({nextListener_, std::move(listener)});
    return nextListener_++;
}

RenderPipeline::ListenerId RenderPipeline::AddTransparentDrawSource(TransparentDrawSource source) {
    sources_.push_back({nextListener_, std::move(source)});
    return nextListener_++;
}

// Entries are emptied, not erased, because a callback may remove itself or another while a loop is
// indexing the list; erasing would shift the rest and skip one. An unknown id changes nothing.
void RenderPipeline::RemoveListener(ListenerId id) {
    for (auto& l : listeners_)
        if (l.id == id) l.fn = nullptr;
    for (auto& s : sources_)
        if (s.id == id) s.fn = nullptr;
    for (auto& l : screenListeners_)
        if (l.id == id) l.fn = nullptr;
}

std::size_t RenderPipeline::listenerCount() const {
    auto live = [](const auto& list) {
        return static_cast<std::size_t>(
            std::count_if(list.begin(), list.end(), [](const auto& l) { return l.fn != nullptr; }));
    };
    // Emptied entries stay in the lists until the next sweep, so list sizes alone would count too
    // many.
    return live(listeners_) + live(screenListeners_) + live(sources_);
}

void RenderPipeline::RenderScreenListeners() {
    std::erase_if(screenListeners_, [](const ScreenEntry& l) { return !l.fn; });
    if (screenListeners_.empty()) return;
    RenderTexture& target = screen();
    // The last camera may have used its own target texture or a smaller viewport, so both are set
    // again here.
    if (target.Bind()) {
        glViewport(0, 0, target.width(), target.height());
        glDisable(GL_SCISSOR_TEST);
    }
    // The count is fixed up front, so a listener added by a callback first runs next frame.
    std::size_t count = screenListeners_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (screenListeners_[i].fn) {
            auto fn = screenListeners_[i].fn;
            fn(context_, target, stats_.camerasRendered);
        }
}

void RenderPipeline::Notify(bool begin, Camera& camera) {
    // Listeners added meanwhile wait for the next camera; removed ones are skipped.
    std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (listeners_[i].begin == begin && listeners_[i].fn) {
            // Called through a copy: the callback may add a listener, which can reallocate the
            // vector, or remove itself, which empties the stored function while it runs.
            auto fn = listeners_[i].fn;
            fn(context_, camera);
        }
}

// The list holds plain pointers it does not own. A second registration is ignored, so a camera is
// not drawn twice and one erase is enough.
void RenderPipeline::RegisterCamera(Camera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void RenderPipeline::UnregisterCamera(Camera& camera) {
    std::erase(cameras_, &camera);
}

void RenderPipeline::RegisterRenderer(Renderer& renderer) {
    if (std::find(renderers_.begin(), renderers_.end(), &renderer) == renderers_.end()) renderers_.push_back(&renderer);
}

void RenderPipeline::UnregisterRenderer(Renderer& renderer) {
    std::erase(renderers_, &renderer);
}

RenderTexture& RenderPipeline::screen() {
    // After a size change the next call replaces the target, which ends the life of references
    // returned earlier.
    if (!screen_ || screen_->width() != screenWidth_ || screen_->height() != screenHeight_)
        screen_ = std::make_unique<RenderTexture>(screenWidth_, screenHeight_, "Screen");
    return *screen_;
}

void RenderPipeline::SetScreenSize(int width, int height) {
    // Clamped to at least one pixel: a request for 0 by 540 gives a 1 by 540 target.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void RenderPipeline::Render() {
    std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
    std::erase_if(sources_, [](const Source& s) { return !s.fn; });
    // Reset before the enabled test, so a disabled pipeline reports zero cameras and draw calls,
    // not the previous frame's.
    stats_ = {};
    context_.ResetCounters();
    if (!enabled) return;
    // Sorting a copy leaves cameras_ in registration order, which decides between equal depths,
    // and lets cameras register during the frame without disturbing this loop.
    frameCameras_.assign(cameras_.begin(), cameras_.end());
    InsertionSort(frameCameras_, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* camera : frameCameras_) {
        if (camera->renderType != CameraRenderType::Base || !camera->isActiveAndEnabled()) continue;
        RenderCamera(*camera, false);
        // Overlays are reached just through a base camera's stack, in stack order; their own depth
        // plays no part.
        for (const auto& overlay : camera->cameraStack()) {
            Camera* o = overlay.get();
            if (o && o != camera && o->isActiveAndEnabled() && o->renderType == CameraRenderType::Overlay)
                RenderCamera(*o, true);
        }
    }
    RenderScreenListeners();
    stats_.drawCalls = context_.drawCalls();
}

void RenderPipeline::RenderCamera(Camera& camera, bool asOverlay) {
    RenderTexture& target = camera.targetTexture ? *camera.targetTexture : screen();
    Rect px = camera.pixelRect(target.width(), target.height());
    // An empty rectangle ends here, before the division for the aspect, and the camera is neither
    // counted nor announced to listeners.
    if (px.width <= 0 || px.height <= 0) return;
    Cull(camera);
    // The data points at cull_, so its renderer list holds for this camera until the next Cull
    // call.
    RenderingData data{&camera, target.width(), target.height(), &cull_};
    context_.SetCamera(&camera, px.width / px.height);
    if (target.Bind()) {
        auto x = static_cast<GLint>(px.x), y = static_cast<GLint>(px.y);
        auto w = static_cast<GLsizei>(px.width), h = static_cast<GLsizei>(px.height);
        glViewport(x, y, w, h);
        // glClear ignores the viewport but obeys the scissor, which keeps the clear inside this
        // camera's rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        // A depth clear has no effect while depth writes are off, and an earlier draw may have
        // left them off.
        glDepthMask(GL_TRUE);
        const Color& bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        // An overlay keeps the colour beneath it but always gets fresh depth, so the base camera's
        // geometry cannot hide it. A base camera clears both for SolidColor, neither for Nothing,
        // and depth alone otherwise.
        bool colour = !asOverlay && camera.clearFlags == CameraClearFlags::SolidColor;
        bool depth = camera.clearFlags != CameraClearFlags::Nothing || asOverlay;
        if (colour || depth) glClear((colour ? GL_COLOR_BUFFER_BIT : 0u) | (depth ? GL_DEPTH_BUFFER_BIT : 0u));
    }
    ++stats_.camerasRendered;
    Notify(true, camera);
    cameraRenderer_.Clear();
    for (auto& feature : features_)
        if (feature->isActive) feature->AddRenderPasses(cameraRenderer_, data);
    cameraRenderer_.Sort();
    // The three RunPasses calls share this cursor, so each continues where the last stopped.
    // Events below 300 run before the opaque draws, 300 to 499 between opaque and transparent, and
    // 500 upward after both.
    std::size_t next = 0;
    RunPasses(data, RenderPassEvent::AfterRenderingOpaques, next);
    DrawOpaque();
    RunPasses(data, RenderPassEvent::AfterRenderingTransparents, next);
    DrawTransparent(camera);
    // The bound 1 << 30 lies above AfterRendering (1000), so the remaining passes run here.
    RunPasses(data, static_cast<RenderPassEvent>(1 << 30), next);
    Notify(false, camera);
    // Scissoring is global GL state; left on, it would clip later drawing to this camera's
    // rectangle.
    if (GraphicsDevice::Ready()) glDisable(GL_SCISSOR_TEST);
}

// Needs the passes in ascending event order, since it stops at the first one not below the bound:
// with a bound of 300, a pass at 300 waits for the next call.
void RenderPipeline::RunPasses(const RenderingData& data, RenderPassEvent before, std::size_t& next) {
    const auto& passes = cameraRenderer_.passes();
    for (; next < passes.size() && passes[next]->renderPassEvent < before; ++next)
        passes[next]->Execute(context_, data);
}

void RenderPipeline::Cull(const Camera& camera) {
    cull_.renderers.clear();
    // Selection is by layer bit, not by position: layer 3 tests bit 8 of the camera's mask. No
    // bounds are compared with the view.
    for (Renderer* r : renderers_)
        if (r->HasDraws() && (camera.cullingMask & (1 << r->sceneObject().layer))) cull_.renderers.push_back(r);
}

void RenderPipeline::DrawOpaque() {
    FilteringSettings filtering;
    // Takes queues 0 to 2500, so alpha-tested materials at 2450 draw here; DrawTransparent takes
    // 2501 to 5000.
    filtering.renderQueueRange = RenderQueueRange::opaque();
    context_.DrawRenderers(cull_, DrawingSettings{}, filtering);
}

void RenderPipeline::DrawTransparent(const Camera& camera) {
    // Emptied per camera, as sources append to it and one camera's draws must not reach the next.
    sortedDraws_.clear();
    std::size_t count = sources_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (sources_[i].fn) {
            auto fn = sources_[i].fn;
            fn(camera, sortedDraws_);
        }
    DrawingSettings drawing;
    drawing.sortingCriteria = SortingCriteria::CommonTransparent;
    FilteringSettings filtering;
    filtering.renderQueueRange = RenderQueueRange::transparent();
    context_.DrawRenderers(cull_, drawing, filtering, nullptr, sortedDraws_);
}

}  // namespace resident::host
