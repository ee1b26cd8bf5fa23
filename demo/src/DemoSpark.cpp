/*
 * Drives the flash from one clock: activation zeroes the age, each update adds the frame's time,
 * and both then call Pose, which derives scale and alpha from the age alone.
 */
#include "DemoSpark.h"

#include <algorithm>

#include "host/object/TypeRegistry.h"
#include "host/time/Time.h"

namespace demo {

using namespace resident;

void DemoSpark::RegisterType() {
    host::TypeRegistry::Register<DemoSpark>("DemoSpark")
        .Field("Life", &DemoSpark::Life)
        .Field("StartScale", &DemoSpark::StartScale)
        .Field("EndScale", &DemoSpark::EndScale)
        .Field("Sprite", &DemoSpark::Sprite);
}

void DemoSpark::OnEnable() {
    age_ = 0;
    Pose();
}

void DemoSpark::Update() {
    age_ += host::Time::deltaTime();
    Pose();
}

void DemoSpark::Pose() {
    // A Life of zero or less counts as finished, which also avoids the division. With the
    // defaults, age 0.15 gives t 0.5, scale 1.1 and alpha 0.5.
    const float t = Life > 0 ? std::clamp(age_ / Life, 0.0f, 1.0f) : 1.0f;
    const float s = StartScale + (EndScale - StartScale) * t;
    transform().setLocalScale({s, s, 1});
    if (auto* sprite = Sprite.get()) sprite->color = {1, 1, 1, 1 - t};
}

}  // namespace demo
