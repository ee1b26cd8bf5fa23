#pragma once

#include <cstdint>
#include <string_view>

namespace resident {

// How the client was entered, decided once from the name of the first scene.
enum class StartMode : std::int32_t {
    None = 0,
    FromMain = 1,
    FromLogin = 2,
    FromBattle = 3,
    FromDialog = 4,
    FromBattleAuto = 5,
    FromAssetTest = 6,
    FromHotfixTest = 7,
    FromOther = 8,
    FromBattleCraft = 9,
    FromSkillMaker = 10,
    FromBattleOrDie = 11,
};

// The member's own name ("FromLogin"), as the start-up log lines show it.
std::string_view ToString(StartMode mode);

}  // namespace resident
