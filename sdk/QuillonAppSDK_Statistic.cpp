/*
 * Reports role data to the publisher and asks it whether a word is banned. The role methods first
 * fill the shared RoleInfo and then send its JSON, so each report carries the new values. The word
 * check sends its answer through DecideSensitiveWord, which returns the word only for a clear "not
 * banned" and an empty text otherwise.
 */
#include "sdk/QuillonAppSDK_Statistic.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "host/json/JsonMember.h"
#include "host/json/JsonParse.h"
#include "host/json/JsonValue.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "sdk/ParapetSDKApp.h"
#include "sdk/QuillonAppSDK.h"

namespace resident {

namespace {

PTSDKApp::ParapetSDKApp& Bridge() {
    return *PTSDKApp::ParapetSDKApp::getInstance();
}

std::string TypeName(const std::exception& e) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If
    // demangling fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : typeid(e).name();
}

const nlohmann::json* Find(const nlohmann::json& object, std::string_view key) {
    return host::json::FindMember(object, key, host::json::Keys::Exact);
}

// Only an integer literal counts here: the text "0" or 0.0 is not a code of 0.
bool IsInteger(const nlohmann::json* value, std::int64_t n) {
    std::string ignored;
    // A missing member arrives as a null pointer and matches no number.
    return value && host::json::ToInt64(*value, ignored) == n;
}

// Checks the code, then data, then the flag, and stops at the first that does not fit. Banned
// words and unusable answers both give an empty text, so only the log tells them apart.
std::string Decide(const std::string& word, const nlohmann::json& answer) {
    if (!IsInteger(Find(answer, "code"), 0)) {
        host::Log::Error("敏感词检测失败：code 缺失、类型错误或非 0");
        return "";
    }
    const nlohmann::json* given = Find(answer, "data");
    if (!given || given->is_null()) {
        host::Log::Error("敏感词检测失败：data 缺失或为空");
        return "";
    }
    // The data may be an object or a string holding JSON, such as "{\"hasSensitiveWord\":0}",
    // which needs a second parse. An exception from that parse is caught in DecideSensitiveWord.
    const nlohmann::json data =
        given->is_string() ? host::json::Parse(given->get<std::string>(), "publisher answer data") : *given;
    const nlohmann::json* flag = Find(data, "hasSensitiveWord");
    if (!flag || flag->is_null()) {
        host::Log::Error("敏感词检测失败：data 格式错误或 hasSensitiveWord 缺失");
        return "";
    }
    // The flag counts as text or as an integer, so "0" and 0 both pass the word; a value such as
    // true falls through to the error below.
    if (*flag == "0" || IsInteger(flag, 0)) return word;
    if (*flag == "1" || IsInteger(flag, 1)) {
        host::Log::Warning("有敏感词");
        return "";
    }
    host::Log::Error("敏感词检测失败：hasSensitiveWord 类型或取值异常");
    return "";
}

}  // namespace

void QuillonAppSDK_Statistic::Initial() {
    sceneObject().setName("QuillonAppSDK_Statistic");
    QuillonAppSDK::Initial();
}

std::string QuillonAppSDK_Statistic::DecideSensitiveWord(const std::string& word, const std::string& answer) {
    try {
        return Decide(word, host::json::Parse(answer, "publisher answer"));
    } catch (const std::exception& e) {
        host::Log::Error("敏感词检测回调解析失败：" + TypeName(e));
        return "";
    }
}

void QuillonAppSDK_Statistic::CheckSensitiveWord(const std::string& word, WordHandler callback) {
    // The closure holds its own copies of the word and the callback, so the answer may come after
    // the caller's arguments are gone.
    Bridge().checkSensitiveWord(word, [word, callback](const std::string& answer) {
        std::string result = DecideSensitiveWord(word, answer);
        if (callback) callback(result);
    });
}

void QuillonAppSDK_Statistic::EnterGame(const SDKInfo& info) {
    QuillonAppSDK::RoleInfo->Fill(info);
    Bridge().gameRoleLogin(QuillonAppSDK::RoleInfo->ToJson());
}

void QuillonAppSDK_Statistic::CreateRole(const SDKInfo& info) {
    QuillonAppSDK::RoleInfo->Fill(info);
    Bridge().submitExtendData("createRole", QuillonAppSDK::RoleInfo->ToJson());
}

void QuillonAppSDK_Statistic::UploadRoleInfo(const SDKInfo& info) {
    // The comparison has to come before Fill, which overwrites the old values. A VIP change wins
    // over a name change: stored "2" against "3" sends "vipLevelUp" even if the name differs too.
    // With neither changed the type stays "levelUp".
    const auto& role = QuillonAppSDK::RoleInfo.value();
    std::string type = "levelUp";
    if (role.vipLevel != info.at("vipLevel"))
        type = "vipLevelUp";
    else if (role.roleName != info.at("roleName"))
        type = "roleNameChange";
    QuillonAppSDK::RoleInfo->Fill(info);
    Bridge().submitExtendData(type, QuillonAppSDK::RoleInfo->ToJson());
}

}  // namespace resident
