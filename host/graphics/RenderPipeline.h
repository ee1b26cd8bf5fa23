#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/graphics/CameraRenderer.h"
#include "host/graphics/CommandList.h"
#include "host/graphics/DrawSettings.h"
#include "host/graphics/RenderContext.h"
#include "host/graphics/RendererFeature.h"
#include "host/scene/Engine.h"

namespace resident::host {

class Camera;
class Renderer;
class RenderTexture;

// Renders every enabled base camera (ascending depth) and its overlay stack
// on the engine's render phase. Per camera: clear, begin-camera listeners,
// renderer features enqueue passes, opaque renderers, transparent renderers
// and the transparent draw sources' draws sorted together (sorting layer,
// sorting order, queue, back to front), passes at their events, end-camera
// listeners. After every camera, the screen listeners draw on the screen
// target (overlay interfaces).
class RenderPipeline final : public EngineService {
public:
    explicit RenderPipeline(Engine& engine);
    ~RenderPipeline() override;

    // Takes the feature, runs its create step and asks it for passes from the next camera on.
    RendererFeature& AddFeature(std::unique_ptr<RendererFeature> feature);
    template <class T>
    T* FindFeature() const {
        for (auto& f : features_)
            if (auto* t = dynamic_cast<T*>(f.get())) return t;
        return nullptr;
    }

    using CameraListener = std::function<void(RenderContext&, Camera&)>;
    using ListenerId = std::uint64_t;
    ListenerId AddBeginCameraRendering(CameraListener listener);
    ListenerId AddEndCameraRendering(CameraListener listener);
    void RemoveListener(ListenerId id);
    // Called once a frame after every camera, with the screen target bound and
    // its whole area as the viewport; `camerasRendered` tells whether anything
    // drew on it this frame. Removed with RemoveListener.
    using ScreenListener = std::function<void(RenderContext&, RenderTexture& screen, int camerasRendered)>;
    ListenerId AddAfterCamerasRendering(ScreenListener listener);
    // Asked once per camera for draws that sort among its transparent
    // renderers (see SortedDraw); removed with RemoveListener.
    using TransparentDrawSource = std::function<void(const Camera&, std::vector<SortedDraw>&)>;
    ListenerId AddTransparentDrawSource(TransparentDrawSource source);
    // Begin- and end-camera listeners, screen listeners and draw sources not removed.
    std::size_t listenerCount() const;

    // One frame; the render frame hook calls it.
    void Render();
    void RenderCamera(Camera& camera, bool asOverlay);

    // The target of cameras without a target texture, created on first use.
    RenderTexture& screen();
    void SetScreenSize(int width, int height);
    bool enabled = true;

    struct FrameStats {
        int camerasRendered = 0;
        int drawCalls = 0;
    };
    const FrameStats& lastFrame() const { return stats_; }

    const std::vector<Camera*>& cameras() const { return cameras_; }
    void RegisterCamera(Camera& camera);
    void UnregisterCamera(Camera& camera);
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    void RegisterRenderer(Renderer& renderer);
    void UnregisterRenderer(Renderer& renderer);

private:
    struct Listener {
        ListenerId id;
        bool begin;
        CameraListener fn;
    };
    void Notify(bool begin, Camera& camera);
    void RenderScreenListeners();
    void RunPasses(const RenderingData& data, RenderPassEvent before, std::size_t& next);
    void Cull(const Camera& camera);
    void DrawOpaque();
    void DrawTransparent(const Camera& camera);

    Engine& engine_;
    Engine::HookId hook_ = 0;
    std::vector<std::unique_ptr<RendererFeature>> features_;
    std::vector<Listener> listeners_;
    struct ScreenEntry {
        ListenerId id;
        ScreenListener fn;
    };
    std::vector<ScreenEntry> screenListeners_;
    struct Source {
        ListenerId id;
        TransparentDrawSource fn;
    };
    std::vector<Source> sources_;
    std::vector<SortedDraw> sortedDraws_;
    ListenerId nextListener_ = 1;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> frameCameras_;
    CullingResults cull_;
    CameraRenderer cameraRenderer_;
    RenderContext context_;
    std::unique_ptr<RenderTexture> screen_;
    int screenWidth_ = 960;
    int screenHeight_ = 540;
    FrameStats stats_;
};

}  // namespace resident::host
