#pragma once

#include "host/scene/Component.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

namespace host {
class SkeletonAnimation;
}

struct SkeletonUpdateState final : host::EngineService {
    explicit SkeletonUpdateState(host::Engine&) {}
    float UpdateTime = 0;
};

// Advances the skeleton animation next to it at most every UpdateTime seconds
// of game time, each time by the time since its last advance, so a crowd of
// skeletons costs less. It switches the skeleton's own per-frame update off.
class SkeletonUpdate final : public host::Component {
public:
    static inline host::ServiceSlot<SkeletonUpdateState, &SkeletonUpdateState::UpdateTime> UpdateTime;

    host::SkeletonAnimation* skeletonAnimation() const { return _skeletonAnimation.get(); }
    float _time = 0;

protected:
    void Start() override;
    void Update() override;

private:
    host::Ref<host::SkeletonAnimation> _skeletonAnimation;
};

}  // namespace resident
