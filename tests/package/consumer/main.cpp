#include <cstdio>

#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

namespace {
struct Counter : host::Component {
    int updates = 0;
    void Update() override { ++updates; }
};
}  // namespace

int main() {
    host::Engine engine(std::make_unique<host::ManualClock>());
    engine.uncapped = true;
    auto* counter = host::SceneObject::Create("Consumer")->AddComponent<Counter>();
    engine.Run(3);
    std::printf("updates=%d\n", counter->updates);
    return counter->updates == 3 ? 0 : 1;
}
