#pragma once

#include <cstdint>

#include "host/scene/Component.h"

namespace resident {

// Frame-rate monitor. It holds its window sizes; nothing else reads or writes them.
class MonitorMgr final : public host::Component {
public:
    static constexpr std::int32_t SECONDS = 10;

    std::int32_t RecordCount = 0;
    std::int32_t AddCount = 0;
    std::int32_t AddNum = 0;
    std::int32_t TotalNum = 0;
    float Frame = 0;
    float GoodestFrame = -10000;
    float BaddestFrame = 10000;

protected:
    void Start() override;
};

}  // namespace resident
