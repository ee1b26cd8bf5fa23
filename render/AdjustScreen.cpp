#include "render/AdjustScreen.h"

#include "host/app/Application.h"
#include "host/scene/SceneObject.h"
#include "render/AdjustConst.h"

namespace resident {

void AdjustScreen::Awake() {
    // What it adjusts belongs on its object; a missing scaler is added, as the component requires one.
    auto* scaler = GetComponent<host::CanvasScaler>();
    _scaler = scaler ? scaler : sceneObject().AddComponent<host::CanvasScaler>();
    Apply();
}

void AdjustScreen::Update() {
    const bool changed = ScreenChanged();
    if (changed || !host::Application::isPlaying()) Apply();
}

void AdjustScreen::Apply() {
    host::CanvasScaler* scaler = _scaler.get();
    if (!scaler) return;
    scaler->matchWidthOrHeight = ReferenceWidth() >= AdjustConst::ExpectedWidth ? 1.0f : 0.0f;
}

}  // namespace resident
