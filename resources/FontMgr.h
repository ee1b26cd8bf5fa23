#pragma once

#include <string>
#include <vector>

#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

class FontMgr;

struct FontMgrState final : host::EngineService {
    explicit FontMgrState(host::Engine&) {}
    host::Ref<FontMgr> Instance;
};

// Exposes the fonts the content lists on it.
class FontMgr final : public host::Component {
public:
    // The engine's font manager: the last one awake.
    static inline host::ServiceSlot<FontMgrState, &FontMgrState::Instance> Instance;
    std::vector<std::string> FontList;

    static void RegisterType();

protected:
    void Awake() override { Instance = this; }
};

}  // namespace resident
