/*
 * Maps the active scene's name to a start mode and settles the culture and language the client
 * runs with, using constant tables that are searched in order. For the language, a stored setting
 * wins; otherwise the package's area gives a name, and for the "en" area the device language does,
 * and that name's code is then stored. The region must be recorded before the culture is replaced,
 * because the record reads the current culture. The SDK calls keep no state here and go straight
 * on to the platform services.
 */
#include "startup/GameMgr.h"

#include "sdk/PlatformServices.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

#include "core/GameStorage.h"
#include "host/localization/CultureInfo.h"
#include "host/localization/Localization.h"
#include "host/localization/RegionInfo.h"
#include "host/log/Log.h"
#include "host/scene/SceneManager.h"
#include "host/text/Format.h"
#include "host/text/Strings.h"
#include "host/time/Time.h"
#include "registry/GameConfig.h"
#include "startup/Iso3166Helper.h"

namespace resident {

namespace {

// One row of the scene-name table: how `text` is compared with the name and the mode a hit gives.
// The kind of match decides how much may surround the text, so "login_test" still selects the
// login mode while "main_test" does not select the main one.
struct ModeRule {
    enum class Match { Equals, StartsWith, Contains };
    std::string_view text;
    Match match;
    StartMode mode;
};

// First matching rule wins; "battle" only as the whole name, so that
// "battleAuto" reaches its own rule.
constexpr std::array kModeRules{
    ModeRule{"main", ModeRule::Match::Equals, StartMode::FromMain},
    ModeRule{"battle", ModeRule::Match::Equals, StartMode::FromBattle},
    ModeRule{"login", ModeRule::Match::StartsWith, StartMode::FromLogin},
    ModeRule{"dialog", ModeRule::Match::Equals, StartMode::FromDialog},
    ModeRule{"battleAuto", ModeRule::Match::Equals, StartMode::FromBattleAuto},
    ModeRule{"AssetTest", ModeRule::Match::Equals, StartMode::FromAssetTest},
    ModeRule{"HotfixTest", ModeRule::Match::Equals, StartMode::FromHotfixTest},
    ModeRule{"BattleCraft", ModeRule::Match::Equals, StartMode::FromBattleCraft},
    ModeRule{"SkillMaker", ModeRule::Match::Contains, StartMode::FromSkillMaker},
    ModeRule{"battle_or_die", ModeRule::Match::Contains, StartMode::FromBattleOrDie},
};

bool Matches(const ModeRule& rule, std::string_view name) {
    switch (rule.match) {
        case ModeRule::Match::Equals:
            return name == rule.text;
        case ModeRule::Match::StartsWith:
            return host::StartsWith(name, rule.text);
        case ModeRule::Match::Contains:
            return host::Contains(name, rule.text);
    }
    // Reached only if `match` holds a value outside the enumerators; such a rule then matches
    // nothing.
    return false;
}

// Pairs a language name, as the localization uses it, with the shorter code that is stored.
struct LanguageCode {
    std::string_view name;
    std::string_view code;
};

// The names must cover every result of GetDefaultLanguage, because SetDefaultLanguage passes that
// result to LanguageNameToCode, which throws for a name not listed here. A new language in
// kDeviceLanguages therefore needs a row here too.
constexpr std::array kLanguageCodes{
    LanguageCode{"Chinese (Simplified)", "Simplified"},
    LanguageCode{"Chinese (Traditional)", "Traditional"},
    LanguageCode{"English", "English"},
    LanguageCode{"Japanese", "Japanese"},
    LanguageCode{"Korean", "Korean"},
    LanguageCode{"German", "German"},
    LanguageCode{"French", "French"},
    LanguageCode{"Spanish", "Spanish"},
    LanguageCode{"Portuguese", "Portuguese"},
    LanguageCode{"Italian", "Italian"},
    LanguageCode{"Russian", "Russian"},
    LanguageCode{"Polish", "Polish"},
    LanguageCode{"Turkish", "Turkish"},
    LanguageCode{"Arabic", "Arabic"},
    LanguageCode{"Thai", "Thai"},
    LanguageCode{"Vietnamese", "Vietnamese"},
    LanguageCode{"Indonesian", "Indonesian"},
    LanguageCode{"Filipino", "Filipino"},
};

// Tried in this order against the device language of the international
// market; "Chinese" gives the traditional script there.
constexpr std::array<LanguageCode, 16> kDeviceLanguages{{
    {"Chinese", "Chinese (Traditional)"},
    {"Spanish", "Spanish"},
    {"Korean", "Korean"},
    {"Japanese", "Japanese"},
    {"German", "German"},
    {"French", "French"},
    {"Portuguese", "Portuguese"},
    {"Vietnamese", "Vietnamese"},
    {"Thai", "Thai"},
    {"Indonesian", "Indonesian"},
    {"Russian", "Russian"},
    {"Turkish", "Turkish"},
    {"Italian", "Italian"},
    {"Polish", "Polish"},
    {"Arabic", "Arabic"},
    {"Filipino", "Filipino"},
}};

// Used for a package without an area, for "cn", and for an area that GetDefaultLanguage does not
// know.
constexpr std::string_view kDefaultLanguage = "Chinese (Simplified)";

}  // namespace

void GameMgr::CheckMode() {
    const std::string& name = host::SceneManager::GetActiveScene().name();
    host::Log::Info("[GameMgr] : CheckMode " + name);
    CurrentStartMode = ModeForSceneName(name);
    host::Log::Info(host::Format("GameMgr : 进入模式 : {0}", ToString(CurrentStartMode)));
}

// Walks the table from the top, so the position of a rule matters as much as its text.
// "my_battle_or_die" fails each Equals rule and reaches the Contains rule at the end. A name no
// rule matches is not an error: it is logged and gives FromOther, which StartLogic treats like the
// other modes that load resources and the main logic directly.
StartMode GameMgr::ModeForSceneName(std::string_view sceneName) {
    for (const auto& rule : kModeRules)
        if (Matches(rule, sceneName)) return rule.mode;
    host::Log::Warning(std::string("不支持的进入方式 : ").append(sceneName).append(", 使用默认模式"));
    return StartMode::FromOther;
}

namespace {
// The registry reads the verbosity of whichever controller is the instance.
[[maybe_unused]] const bool kLogGateWired = [] {
    // Runs during static initialisation, as the initialiser of a constant nobody reads. The lambda
    // captures nothing and takes the controller as an argument, so it can be set before any
    // controller exists.
    GameRegistry::ControllerLogLevel = [](const GameMgr& controller) { return controller.LogLevel; };
    return true;
}();
}  // namespace

// The keys are written one by one, so an exception part-way leaves the earlier ones in SaveDate.
// It is logged and not passed on, so a culture without a usable region cannot stop the start-up in
// Awake.
void GameMgr::SaveCulture() {
    try {
        host::RegionInfo region(host::CultureInfo::CurrentCulture());
        SaveDate["Region-ISOCode"] = std::to_string(Iso3166Helper::NumericIsoCode(region));
        SaveDate["Region-GeoId"] = std::to_string(region.GeoId());
        SaveDate["Region-Name"] = region.Name();
        SaveDate["Region-TwoLetterISORegionName"] = region.TwoLetterISORegionName();
        SaveDate["Region-ThreeLetterISORegionName"] = region.ThreeLetterISORegionName();
    } catch (const std::exception& e) {
        // Written as every caught exception is: message, newline, stack trace.
        host::Log::Error(
            host::Format("SaveCulture Error : {0}", std::string(e.what()) + "\n" + host::Log::CurrentStackTrace()));
    }
}

void GameMgr::SetCulture(std::string_view cultureName) {
    host::CultureInfo::SetDefaultThreadCurrentCulture(cultureName);
    host::CultureInfo::SetDefaultThreadCurrentUICulture(cultureName);
}

void GameMgr::SetDefaultLanguage() {
    std::string stored = GetStoreLanguageName();
    // An empty string stands for "nothing stored", since that is the fallback GetStoreLanguageName
    // passes. Once a language is stored, neither the area nor the device language is consulted
    // again.
    if (!stored.empty()) {
        host::Localization::SetCurrentLanguage(stored);
        return;
    }
    std::string name = GetDefaultLanguage();
    SaveStoreLanguageCode(LanguageNameToCode(name));
    host::Localization::SetCurrentLanguage(name);
}

std::string GameMgr::GetStoreLanguageName() {
    return GameStorage::GetString(StoreLanguageKey, "");
}

void GameMgr::SaveStoreLanguageCode(std::string_view languageCode) {
    GameStorage::SetString(StoreLanguageKey, languageCode);
    GameStorage::Save();
}

// The areas "tw", "kr" and "jp" fix the language whatever the device says. Only "en" looks at the
// device: there a device language containing "French" gives "French", and one that matches no row,
// English included, gives "English".
std::string GameMgr::GetDefaultLanguage() {
    std::string area = GameConfig::GamePackageSetting()->Area.value_or("");
    if (area.empty() || area == "cn") return std::string(kDefaultLanguage);
    if (area == "tw") return "Chinese (Traditional)";
    if (area == "kr") return "Korean";
    if (area == "jp") return "Japanese";
    if (area != "en") {
        host::Log::Warning(std::string("[GameMgr.Language] DefaultLanguage :").append(kDefaultLanguage));
        return std::string(kDefaultLanguage);
    }
    std::string device = host::Localization::DeviceLanguage();
    host::Log::Warning("[GameMgr.Language] currentDeviceLanguage :" + device);
    for (const auto& [contains, language] : kDeviceLanguages)
        if (host::Contains(device, contains)) return std::string(language);
    return "English";
}

std::string GameMgr::LanguageNameToCode(std::string_view languageStr) {
    host::Log::Warning(std::string("[GameMgr.Language] languageStr :").append(languageStr));
    // The comparison is exact, so a device language such as "Chinese" is not found here; it must
    // first be turned into a table name by GetDefaultLanguage.
    for (const auto& [name, code] : kLanguageCodes)
        if (name == languageStr) return std::string(code);
    throw std::out_of_range(std::string("GetCurrentLanguage 没有找到语言 : ").append(languageStr));
}

// Called either from Awake or, when the start is deferred, from StartLogic after the login view's
// first frame.
void GameMgr::InitialPlatformServices() {
    PlatformServices::InitialPlatformServices();
}

std::string GameMgr::GetSDKChannelId() {
    return PlatformServices::GetSDKChannelId();
}

void GameMgr::PostSDKError(const std::string& sdkName, const std::string& eventName,
                           std::shared_ptr<NotifyTable> table) {
    PlatformServices::PostSDKError(sdkName, eventName, std::move(table));
}

void GameMgr::SDK_AddNC(host::SceneObject* go, const std::string& sdkName, SDKAction action) {
    PlatformServices::SDK_AddNC(go, sdkName, std::move(action));
}

void GameMgr::SDK_PostNCResponse(const std::string& sdkName, const std::string& key,
                                 std::shared_ptr<NotifyTable> table) {
    PlatformServices::SDK_PostNCResponse(sdkName, key, std::move(table));
}

}  // namespace resident
