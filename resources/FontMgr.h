#pragma once

#include <string>
#include <vector>

#include "host/scene/Component.h"

namespace resident {

// Exposes the fonts the content lists on it.
class FontMgr final : public host::Component {
public:
    static inline host::Ref<FontMgr> Instance;
    std::vector<std::string> FontList;

    static void RegisterType();

protected:
    void Awake() override { Instance = this; }
};

}  // namespace resident
