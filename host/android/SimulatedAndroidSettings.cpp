#include "host/android/SimulatedAndroidSettings.h"

#include <nlohmann/json.hpp>

namespace resident::host::android {

SimulatedAndroidSettings SimulatedAndroidSettings::Responsive() {
    SimulatedAndroidSettings settings;
    const std::string ok = R"({"code":0,"message":"success","data":""})";
    settings.answers = {
        {"initCb", R"({"code":0,"message":"success","data":{"distinctId":"sim-distinct-0001"}})"},
        {"loginCb", R"({"code":0,"message":"success","data":{"ptOpenId":"sim-open-id-0001"}})"},
        {"logoutCb", ok},
        {"payCb", ok},
        {"showAdCb", ok},
        {"exitCb", R"({"code":1,"message":"cancel","data":""})"},
        {"checkSensitiveWordCb", R"({"code":0,"message":"success","data":{"hasSensitiveWord":0}})"},
        {"serverListCb", ok},
        {"checkSingleOrderCb", ok},
        {"sdkGameUpdateCb", ok},
        {"bindingPhoneCb", ok},
    };
    return settings;
}

namespace {
template <class T>
void Read(const nlohmann::json& json, const char* key, T& field) {
    if (auto it = json.find(key); it != json.end() && !it->is_null()) field = it->get<T>();
}
}  // namespace

SimulatedAndroidSettings SimulatedAndroidSettings::FromJson(const nlohmann::json& json) {
    SimulatedAndroidSettings settings = Responsive();
    if (!json.is_object()) return settings;
    Read(json, "hasActivity", settings.hasActivity);
    Read(json, "oaid", settings.oaid);
    Read(json, "androidId", settings.androidId);
    Read(json, "hasNotch", settings.hasNotch);
    Read(json, "safeInsetTop", settings.safeInsetTop);
    Read(json, "safeInsetBottom", settings.safeInsetBottom);
    Read(json, "safeInsetLeft", settings.safeInsetLeft);
    Read(json, "safeInsetRight", settings.safeInsetRight);
    Read(json, "installedPackages", settings.installedPackages);
    Read(json, "qqJoinAnswer", settings.qqJoinAnswer);
    Read(json, "channelId", settings.channelId);
    Read(json, "gameId", settings.gameId);
    Read(json, "answers", settings.answers);
    Read(json, "failures", settings.failures);
    return settings;
}

}  // namespace resident::host::android
