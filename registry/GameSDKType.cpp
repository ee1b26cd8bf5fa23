/*
 * Gives the enumerator's name for an SDK kind; a number outside the enum, possible through a cast,
 * falls past the switch and reads as "None".
 */
#include "registry/GameSDKType.h"

namespace resident {

std::string_view ToString(GameSDKType type) {
    switch (type) {
        case GameSDKType::None:
            return "None";
        case GameSDKType::Ad:
            return "Ad";
        case GameSDKType::Payment:
            return "Payment";
        case GameSDKType::Login:
            return "Login";
        case GameSDKType::Statistic:
            return "Statistic";
        case GameSDKType::WhatTheFuck:
            return "WhatTheFuck";
    }
    return "None";
}

}  // namespace resident
