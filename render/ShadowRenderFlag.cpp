/*
 * Switches a global shader value around the rendering of one camera. Enabling the component adds a
 * begin and an end listener to the render pipeline, and disabling removes them by the ids kept in
 * begin_ and end_.
 */
#include "render/ShadowRenderFlag.h"

#include "host/app/ShaderGlobals.h"
#include "host/graphics/Camera.h"
#include "host/graphics/RenderPipeline.h"
#include "host/scene/Engine.h"
#include "host/scene/Transform.h"

namespace resident {

void ShadowRenderFlag::Awake() {
    OwnerCam = GetComponent<host::Camera>();
}

void ShadowRenderFlag::Update() {
    // The fourth component of the position vector is 0.
    if (IsMain) host::ShaderGlobals::SetVector(CameraPosName, {transform().position(), 0});
}

void ShadowRenderFlag::OnEnable() {
    Subscribe();
}

void ShadowRenderFlag::OnDisable() {
    Unsubscribe();
}

void ShadowRenderFlag::Subscribe() {
    // An earlier subscription of this instance goes first, so it is never doubled.
    Unsubscribe();
    auto& pipeline = host::Engine::Current().Service<host::RenderPipeline>();
    // The listeners hold a Ref, not this, and check it on each call, so one that outlives the
    // component does nothing.
    host::Ref<ShadowRenderFlag> self(this);
    begin_ = pipeline.AddBeginCameraRendering([self](host::RenderContext&, host::Camera& camera) {
        if (ShadowRenderFlag* flag = self.get(); flag && flag->OwnerCam.Is(&camera))
            host::ShaderGlobals::SetFloat(ShadowEnableName, flag->ShadowFlag);
    });
    end_ = pipeline.AddEndCameraRendering([self](host::RenderContext&, host::Camera& camera) {
        if (ShadowRenderFlag* flag = self.get(); flag && flag->OwnerCam.Is(&camera))
            host::ShaderGlobals::SetFloat(ShadowEnableName, 0);
    });
}

void ShadowRenderFlag::Unsubscribe() {
    // During shutdown the engine or pipeline may be gone; then there is nothing to remove from.
    host::Engine* engine = host::Engine::TryCurrent();
    auto* pipeline = engine ? engine->FindService<host::RenderPipeline>() : nullptr;
    if (pipeline) {
        if (begin_) pipeline->RemoveListener(begin_);
        if (end_) pipeline->RemoveListener(end_);
    }
    // 0 stands for no subscription, which makes a repeated call harmless.
    begin_ = end_ = 0;
}

}  // namespace resident
