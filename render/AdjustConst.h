#pragma once

#include <cstdint>

#include "host/scene/ServiceSlot.h"

namespace resident {

struct AdjustState final : host::EngineService {
    explicit AdjustState(host::Engine&) {}
    std::int32_t Version = 0;
    bool CheckAdjustUpdate = true;
};

// The reference screen the interface is authored for and the layout version
// the adjusting components compare with: raising Version makes every one of
// them apply again on its next frame.
class AdjustConst {
public:
    static constexpr float ExpectedWidth = 1080;
    static constexpr float ExpectedHeight = 2170;
    static inline host::ServiceSlot<AdjustState, &AdjustState::Version> Version;
    static inline host::ServiceSlot<AdjustState, &AdjustState::CheckAdjustUpdate> CheckAdjustUpdate;
    static float ScreenWidth();
    static float ScreenHeight();
};

}  // namespace resident
