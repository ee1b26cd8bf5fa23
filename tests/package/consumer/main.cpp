/*
 * Runs three frames of an engine on a hand-driven clock and exits 0 only if the component added
 * beforehand counted exactly three updates, so the exit code is the result.
 */
#include <cstdio>

#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

namespace {
struct Counter : resident::host::Component {
    int updates = 0;
    void Update() override { ++updates; }
};
}  // namespace

int main() {
    resident::host::Engine engine(std::make_unique<resident::host::ManualClock>());
    engine.uncapped = true;
    auto* counter = resident::host::SceneObject::Create("Consumer")->AddComponent<Counter>();
    engine.Run(3);
    std::printf("updates=%d\n", counter->updates);
    return counter->updates == 3 ? 0 : 1;
}
