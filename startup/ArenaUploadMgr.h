#pragma once

#include <cstdint>

#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "host/tasks/Task.h"

namespace resident {

class ArenaUploadMgr;

struct ArenaUploadState final : host::EngineService {
    explicit ArenaUploadState(host::Engine&) {}
    host::Ref<ArenaUploadMgr> Instance;
};

// A side entry: brings up the content system and places the data tool
// object "ArenaUploadData" without the login flow.
class ArenaUploadMgr final : public host::Component {
public:
    static constexpr const char* DataTemplate = "ArenaUploadData";
    // The last created instance.
    static inline host::ServiceSlot<ArenaUploadState, &ArenaUploadState::Instance> Instance;
    // Read by the tool object.
    std::int32_t StarUserId = 1;
    std::int32_t MaxUserId = 100;

protected:
    void Awake() override;
    void Start() override;

private:
    host::Task<void> Run();
};

}  // namespace resident
