/*
 * Decides which camera renders as the base and which are stacked over it. Components add
 * themselves to a shared list in Awake and leave it in OnDestroy; their hooks then call
 * UpdateCameras, which filters, sorts and applies the result. It publishes the outcome in the
 * Current slots for other code to read. Activating or deactivating an object inside that pass can
 * start another pass through the same hooks.
 */
#include "render/StackedGameCamera.h"

#include <algorithm>
#include <string>

#include "core/GameExtension.h"
#include "host/app/Application.h"
#include "host/graphics/Camera.h"
#include "host/log/Log.h"
#include "host/scene/ObjectFinder.h"
#include "host/scene/SceneObject.h"

namespace resident {
namespace {
using Working = std::vector<host::Ref<StackedGameCamera>>;

// Outside a running game the scenes' own components count, inactive ones
// too, and a camera that lacks the component is named.
Working EditTimeCameras() {
    Working found;
    for (StackedGameCamera* c : host::FindObjectsOfType<StackedGameCamera>(true)) found.emplace_back(c);
    for (host::Camera* camera : host::FindObjectsOfType<host::Camera>(true))
        if (!camera->GetComponent<StackedGameCamera>())
            host::Log::Error("相机[" + camera->sceneObject().name() + "]上没有增加 StackedGameCamera 脚本");
    return found;
}

Working LiveCameras() {
    Working found;
    // Copied into Refs because closing a camera can change the shared list while UpdateCameras is
    // still walking its own copy.
    for (StackedGameCamera* c : StackedGameCamera::Cameras.value()) found.emplace_back(c);
    return found;
}

// Stable, so among equal layers the list order decides.
void SortByLayer(std::vector<StackedGameCamera*>& list, bool descending) {
    std::stable_sort(list.begin(), list.end(), [descending](const StackedGameCamera* a, const StackedGameCamera* b) {
        return descending ? a->Layer > b->Layer : a->Layer < b->Layer;
    });
}
}  // namespace

host::Camera* StackedGameCamera::Camera() const {
    // Looked up on first use and retried while it is null, so a camera added later is still found.
    if (!_camera) _camera = GetComponent<host::Camera>();
    return _camera.get();
}

void StackedGameCamera::Awake() {
    Cameras.value().push_back(this);
    // Starts from the camera's own rectangle, so switching ApplyViewPort on does not jump to the
    // default.
    if (host::Camera* camera = Camera()) ViewPortRect = camera->rect;
}

void StackedGameCamera::OnEnable() {
    UpdateCameras();
}

void StackedGameCamera::OnDisable() {
    UpdateCameras();
}

void StackedGameCamera::OnDestroy() {
    // Leaves the list first, so the decision below no longer counts this component.
    std::erase(Cameras.value(), this);
    UpdateCameras();
}

void StackedGameCamera::Update() {
    host::Camera* camera = Camera();
    if (!camera) return;
    // The flag sets the direction: on, the component drives the camera; off, it follows the
    // camera's rectangle.
    if (ApplyViewPort)
        camera->rect = ViewPortRect;
    else
        ViewPortRect = camera->rect;
}

void StackedGameCamera::SetDisable(bool disable) {
    ForceDisable = disable;
    UpdateCameras();
}

void StackedGameCamera::UpdateCameraInEditor() {
    UpdateCameras();
}

// Looks at the parent, not the object itself: a base camera that lost was deactivated by
// CloseCamera and must stay eligible for the next decision.
bool StackedGameCamera::IsParentDisable(const StackedGameCamera* gameCamera) {
    const host::Transform* parent = gameCamera->transform().parent();
    return parent && !parent->sceneObject().activeInHierarchy();
}

void StackedGameCamera::CloseCamera(StackedGameCamera* gameCamera) {
    host::SceneObject& go = gameCamera->sceneObject();
    // Outside a running game the object stays active; only the stack below is cleared.
    if (host::Application::isPlaying() && go.activeInHierarchy()) GameExtension::SetActiveWhenNeeded(&go, false);
    host::Camera* camera = gameCamera->Camera();
    if (camera && camera->renderType == host::CameraRenderType::Base) camera->cameraStack().clear();
}

void StackedGameCamera::OpenCamera(StackedGameCamera* gameCamera) {
    if (host::Application::isPlaying()) GameExtension::SetActiveWhenNeeded(&gameCamera->sceneObject(), true);
}

void StackedGameCamera::Log(std::string_view msg) {
    host::Log::Info(msg);
}

void StackedGameCamera::UpdateCameras() {
    const Working working = host::Application::isPlaying() ? LiveCameras() : EditTimeCameras();
    if (working.empty()) return;
    std::vector<StackedGameCamera*> bases, overlays;
    for (const auto& ref : working) {
        // Closing re-enters the decision; a camera destroyed meanwhile drops out.
        StackedGameCamera* c = ref.get();
        // Components without a host camera are dropped here, since the code below uses Camera()
        // without checking it.
        if (!c || !c->Camera()) continue;
        if (c->ForceDisable || IsParentDisable(c)) {
            CloseCamera(c);
            continue;
        }
        (c->CameraType == GameCameraType::BaseCamera ? bases : overlays).push_back(c);
    }
    // Opposite orders: bases with layers 1, 5, 3 put 5 in front as the winner, while overlays 4,
    // 2, 7 become 2, 4, 7, with the lowest drawn first.
    SortByLayer(bases, true);
    SortByLayer(overlays, false);

    StackedGameCamera* chosen = nullptr;
    std::vector<StackedGameCamera*> stack;
    if (!bases.empty()) {
        chosen = bases.front();
        OpenCamera(chosen);
        for (std::size_t i = 1; i < bases.size(); ++i) CloseCamera(bases[i]);
        stack = overlays;
    } else if (!overlays.empty()) {
        // With overlays 2, 4, 7 and no base, 2 becomes the base and 4 and 7 are stacked on it.
        chosen = overlays.front();
        stack.assign(overlays.begin() + 1, overlays.end());
    } else {
        // The Current slots keep their previous values when no camera is eligible.
        return;
    }

    host::Camera* base = chosen->Camera();
    std::vector<host::Ref<host::Camera>> overlayCameras;
    for (StackedGameCamera* s : stack) {
        host::Camera* camera = s->Camera();
        camera->renderType = host::CameraRenderType::Overlay;
        overlayCameras.emplace_back(camera);
    }
    // Set explicitly, as the chosen camera may have been an overlay in an earlier pass.
    base->renderType = host::CameraRenderType::Base;
    CurrentBaseCamera = host::Ref<host::Camera>(base);
    const std::string& name = base->sceneObject().name();
    CurrentBaseCameraIsBattleCamera = name == "BattleCamera" || name == "BaseCamera";
    // Copied here because the same list is moved into CurrentOverlayCamera next.
    base->cameraStack() = overlayCameras;
    CurrentOverlayCamera = std::move(overlayCameras);
}

}  // namespace resident
