/*
 * Turns a start mode into its text through a switch over the enumerators; the views point at
 * string literals, so they stay valid for the whole run.
 */
#include "registry/StartMode.h"

namespace resident {

std::string_view ToString(StartMode mode) {
    switch (mode) {
        case StartMode::None:
            return "None";
        case StartMode::FromMain:
            return "FromMain";
        case StartMode::FromLogin:
            return "FromLogin";
        case StartMode::FromBattle:
            return "FromBattle";
        case StartMode::FromDialog:
            return "FromDialog";
        case StartMode::FromBattleAuto:
            return "FromBattleAuto";
        case StartMode::FromAssetTest:
            return "FromAssetTest";
        case StartMode::FromHotfixTest:
            return "FromHotfixTest";
        case StartMode::FromOther:
            return "FromOther";
        case StartMode::FromBattleCraft:
            return "FromBattleCraft";
        case StartMode::FromSkillMaker:
            return "FromSkillMaker";
        case StartMode::FromBattleOrDie:
            return "FromBattleOrDie";
    }
    // Reached only by a number cast to the enum that matches no enumerator, such as 12.
    return "None";
}

}  // namespace resident
