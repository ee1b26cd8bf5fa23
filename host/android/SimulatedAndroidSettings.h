#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace resident::host::android {

// What the simulated Java side answers. Tests change these to script the
// device; the player reads them from the packaged file kPackagedFile.
struct SimulatedAndroidSettings {
    static constexpr std::string_view kPackagedFile = "Configs/SimulatedAndroid.json";

    // Whether the engine's player class reports a running activity.
    bool hasActivity = true;
    std::string oaid = "5e0c9a41-8d7b-4f3e-a2c6-1b9d0e7f4a35";
    std::string androidId = "9f86d081884c7d65";
    bool hasNotch = false;
    std::int32_t safeInsetTop = 0;
    std::int32_t safeInsetBottom = 0;
    std::int32_t safeInsetLeft = 0;
    std::int32_t safeInsetRight = 0;
    // Package names the package manager knows.
    std::vector<std::string> installedPackages;
    // What the QQ helper's join answers: empty means joined, anything else is the error text.
    std::string qqJoinAnswer;
    // The publisher's channel id and game id as its activity reports them.
    std::string channelId = "1001";
    std::string gameId = "1";
    // The publisher's answers by answer method ("initCb", "loginCb", "payCb"...).
    // A request whose answer is not listed is answered only when a test sends one.
    std::map<std::string, std::string, std::less<>> answers;
    // Calls that throw, keyed "java.class.Name#method" ("#<init>" for a
    // constructor); the value is the Java exception, "java.lang.X: message" or
    // just the class.
    std::map<std::string, std::string, std::less<>> failures;

    // A device whose publisher side answers every request with success.
    static SimulatedAndroidSettings Responsive();
    // Responsive() with the entries of `json` laid over it; unknown keys are
    // ignored, "answers" and "failures" replace the whole table.
    static SimulatedAndroidSettings FromJson(const nlohmann::json& json);
};

}  // namespace resident::host::android
