#pragma once

#include <vector>

#include "host/object/Object.h"
#include "host/scene/Component.h"

namespace resident {

// Holds references to engine objects set in the scene, so that the packaged
// build keeps them for the downloaded main logic. It does nothing at run time.
class IncludeEverything final : public host::Component {
public:
    std::vector<host::Ref<host::Object>> EveryThing;
    // An editor action in the original tools; nothing to do in a build.
    void Include() {}
};

}  // namespace resident
