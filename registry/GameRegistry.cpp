/*
 * Rounds the start-up time for analytics, gates log levels, keeps the table of SDK adapter names
 * and compares floats for progress relaying. The table belongs to the current engine's
 * RegistryState, so registering, reading and resetting it all act on that one copy.
 */
#include "registry/GameRegistry.h"

#include <algorithm>

#include "host/time/Time.h"

namespace resident {

RegistryState::SDKTable RegistryState::DefaultSDKDic() {
    return {{GameSDKType::Ad, {}}, {GameSDKType::Login, {}}, {GameSDKType::Statistic, {}}, {GameSDKType::Payment, {}}};
}

double GameRegistry::GameStarDuration() {
    return GameStarDuration(host::Time::realtimeSinceStartup());
}

double GameRegistry::GameStarDuration(float realtimeSinceStartup) {
    // Rounded from the single-precision value, as the event has always shown it.
    return std::nearbyint(static_cast<double>(realtimeSinceStartup) * 10.0) / 10.0;
}

bool GameRegistry::CheckLogLevel(GameLogLevel level) {
    GameMgr* controller = Instance.get();
    if (!controller || !ControllerLogLevel) return level < GameLogLevel::Info;
    return level <= ControllerLogLevel(*controller);
}

void GameRegistry::Register(GameSDKType sdk, std::string sdkType) {
    SDKTable& table = host::Engine::Current().Service<RegistryState>().SDKDic;
    auto it = std::find_if(table.begin(), table.end(), [sdk](const auto& entry) { return entry.first == sdk; });
    // A kind outside the four defaults, such as WhatTheFuck, gets its row at its first
    // registration and so comes after them. Registering the same name twice keeps both.
    if (it == table.end()) it = table.insert(table.end(), {sdk, {}});
    it->second.push_back(std::move(sdkType));
}

const GameRegistry::SDKTable& GameRegistry::SDKDic() {
    return host::Engine::Current().Service<RegistryState>().SDKDic;
}

void GameRegistry::ResetSDKDic() {
    host::Engine::Current().Service<RegistryState>().SDKDic = RegistryState::DefaultSDKDic();
}

bool GameRegistry::Approximately(float a, float b) {
    // Relative tolerance: near 0.5 it is about 5e-7. The tiny floor lets two zeros pass the strict
    // comparison below.
    float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
}

}  // namespace resident
