#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/Color.h"
#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

namespace host {
class AnimationCurve;
class SceneObject;
}  // namespace host

struct ConstAnimationCurve {
    std::string Name;
    std::shared_ptr<const host::AnimationCurve> Value;
};

struct ConstColor {
    std::string Name;
    host::Color Value;
};

class ConstMgr;

struct ConstMgrState final : host::EngineService {
    explicit ConstMgrState(host::Engine&) {}
    ConstMgr* Intance = nullptr;
};

// Designer-set curves, colours and effect pivots, given by the scene.
class ConstMgr : public host::Component {
public:
    ConstMgr();
    ~ConstMgr() override;

    // The engine's last created instance.
    static inline host::ServiceSlot<ConstMgrState, &ConstMgrState::Intance> Intance;

    std::vector<host::Ref<host::SceneObject>> PivotFxFireBottom;
    std::vector<host::Ref<host::SceneObject>> PivotFxFireTop;
    std::vector<ConstAnimationCurve> ConstAnimationCurves;
    std::vector<ConstColor> ConstColors;

    // The first curve of that name, or none.
    std::shared_ptr<const host::AnimationCurve> GetCurve(std::string_view name) const;
    // The first colour of that name, or transparent black.
    host::Color GetColor(std::string_view colorName) const;
};

}  // namespace resident
