/*
 * Produces settings in two layers: Responsive fills the table of publisher answers, and FromJson
 * lays the given fields over that result. A default-constructed settings object has an empty table
 * instead, so canned answers come only through these two functions.
 */
#include "host/android/SimulatedAndroidSettings.h"

#include <nlohmann/json.hpp>

#include "host/json/JsonReader.h"

namespace resident::host::android {

SimulatedAndroidSettings SimulatedAndroidSettings::Responsive() {
    SimulatedAndroidSettings settings;
    // Shared by the answers that carry no data of their own; the login, init and word-check
    // answers need an object in "data" and are spelled out.
    const std::string ok = R"({"code":0,"message":"success","data":""})";
    // Each key is an answer method's name and each value the JSON text it receives. exitCb differs
    // from the rest in answering code 1, "cancel".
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

SimulatedAndroidSettings SimulatedAndroidSettings::FromJson(const nlohmann::json& given) {
    SimulatedAndroidSettings settings = Responsive();
    // Anything but a JSON object, such as an array or null, gives the plain responsive settings
    // without an error.
    if (!given.is_object()) return settings;
    // A null entry keeps the responsive default.
    const json::Reader fields(given, kPackagedFile, {json::Keys::Exact, json::Null::Missing});
    // Each read targets a member that already holds its default: {"hasNotch":true} changes that
    // one flag and leaves the insets at 0 and the answers table intact.
    fields.Read("hasActivity", settings.hasActivity);
    fields.Read("oaid", settings.oaid);
    fields.Read("androidId", settings.androidId);
    fields.Read("hasNotch", settings.hasNotch);
    fields.Read("safeInsetTop", settings.safeInsetTop);
    fields.Read("safeInsetBottom", settings.safeInsetBottom);
    fields.Read("safeInsetLeft", settings.safeInsetLeft);
    fields.Read("safeInsetRight", settings.safeInsetRight);
    fields.Read("installedPackages", settings.installedPackages);
    fields.Read("qqJoinAnswer", settings.qqJoinAnswer);
    fields.Read("channelId", settings.channelId);
    fields.Read("gameId", settings.gameId);
    fields.Read("answers", settings.answers);
    fields.Read("failures", settings.failures);
    return settings;
}

}  // namespace resident::host::android
