#include "player/BuiltInScenes.h"

#include <string>

#include "host/log/Log.h"
#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace resident::player {
namespace {

// Turns its object and reports the frame rate once a second, so a run of the
// player shows the frame loop, the time bases and the scene tree at work.
class Heartbeat : public host::Component {
protected:
    void Start() override { host::Log::Info("[Player] scene '" + sceneObject().scene()->name() + "' started"); }
    void Update() override {
        transform().setLocalRotation(transform().localRotation() *
                                     host::Quaternion::AngleAxis(90 * host::Time::deltaTime(), host::Vec3::up()));
        ++frames_;
        if (host::Time::unscaledTime() - lastReport_ < 1.0f) return;
        float elapsed = host::Time::unscaledTime() - lastReport_;
        host::Log::Info("[Player] frame " + std::to_string(host::Time::frameCount()) + ", " +
                        std::to_string(static_cast<int>(frames_ / elapsed + 0.5f)) + " fps");
        lastReport_ = host::Time::unscaledTime();
        frames_ = 0;
    }

private:
    float lastReport_ = 0;
    int frames_ = 0;
};

}  // namespace

void RegisterBuiltInScenes(host::SceneManager& scenes) {
    scenes.RegisterBuiltIn("Boot", [](host::Scene&) {
        auto* root = host::SceneObject::Create("Heartbeat");
        root->AddComponent<Heartbeat>();
    });
}

}  // namespace resident::player
