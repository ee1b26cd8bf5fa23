#include "render/SkeletonUpdate.h"

#include <algorithm>

#include "host/skeleton/SkeletonAnimation.h"
#include "host/time/Time.h"

namespace resident {

void SkeletonUpdate::Start() {
    _skeletonAnimation = GetComponent<host::SkeletonAnimation>();
    // Left on, the skeleton would also advance every frame by itself and the throttle would only add to it.
    if (host::SkeletonAnimation* skeleton = _skeletonAnimation.get()) skeleton->autoUpdate = false;
}

void SkeletonUpdate::Update() {
    host::SkeletonAnimation* skeleton = _skeletonAnimation.get();
    const float now = host::Time::time();
    if (!skeleton || now < _time + UpdateTime.value()) return;
    skeleton->Update(std::max(host::Time::deltaTime(), now - _time));
    _time = now;
}

}  // namespace resident
