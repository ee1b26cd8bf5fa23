#pragma once

#include "host/scene/Component.h"

namespace resident {

// Names container types the main logic uses, so that a build that strips
// unused code keeps them; its start has no other effect.
class TypeRef final : public host::Component {
protected:
    void Start() override;
};

}  // namespace resident
