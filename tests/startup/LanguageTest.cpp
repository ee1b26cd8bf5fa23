/*
 * Checks how the game's language is chosen from the stored preference, the market area and the
 * device, and how the culture and the local translations follow. Each case sets up an application
 * folder, preferences or a device language and then calls GameMgr or the localization classes
 * directly, without booting a scene. Language, preferences, culture and GameMgr::SaveDate are
 * shared by the whole process, so cases that run in a loop must reset what the previous one left.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "host/localization/CultureInfo.h"
#include "host/localization/Localization.h"
#include "host/text/Format.h"
#include "registry/LocalLocalizeTool.h"
#include "startup/GameMgr.h"
#include "startup/Iso3166Helper.h"
#include "startup/StartupFixture.h"

namespace resident {

namespace {

using host::LogLevel;

class LanguageTest : public startup_test::StartupFixture {
protected:
    // Packages an application folder whose package setting has this area.
    void UseArea(const std::string& area) {
        // Each area gets its own folder inside the test's data folder, so no case reads another's
        // file.
        auto folder = dataDir() / ("app-" + area);
        std::filesystem::create_directories(folder / "Configs");
        // The two raw strings close around the area, so "kr" gives {"area": "kr"}; the area isn't
        // escaped. The stream is a temporary that closes at the end of the statement, so the file
        // is complete before Configure runs.
        std::ofstream(folder / "Configs/GamePackageSetting.json") << R"({"area": ")" << area << R"("})";
        host::ApplicationSettings settings;
        settings.streamingAssetsPath = folder;
        Configure(std::move(settings));
        // A stored language wins over the area, so the choice saved by the previous case would
        // otherwise decide this one.
        host::Preferences::DeleteAll();
    }
};

TEST_F(LanguageTest, DefaultLanguageFollowsTheMarketArea) {
    struct Case {
        const char* area;
        const char* language;
        const char* code;
    };
    // An empty area and one without a rule of its own, such as "fr", both end at Simplified
    // Chinese.
    for (auto [area, language, code] : {
             Case{"", "Chinese (Simplified)", "Simplified"},
             Case{"cn", "Chinese (Simplified)", "Simplified"},
             Case{"tw", "Chinese (Traditional)", "Traditional"},
             Case{"kr", "Korean", "Korean"},
             Case{"jp", "Japanese", "Japanese"},
             Case{"fr", "Chinese (Simplified)", "Simplified"},
         }) {
        UseArea(area);
        GameMgr mgr;
        mgr.SetDefaultLanguage();
        EXPECT_EQ(host::Localization::CurrentLanguage(), language) << area;
        // The stored form is a short code and not the display name: "Chinese (Traditional)" is
        // kept as "Traditional", while Korean reads the same in both.
        EXPECT_EQ(GameMgr::GetStoreLanguageName(), code) << area;
    }
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[GameMgr.Language] DefaultLanguage :Chinese (Simplified)"));
}

TEST_F(LanguageTest, InternationalMarketFollowsTheDeviceLanguage) {
    struct Case {
        const char* device;
        const char* language;
    };
    // The device language isn't taken over as it is: Simplified Chinese turns into Traditional,
    // Brazilian Portuguese loses its region, and Dutch, which isn't offered, falls back to
    // English.
    for (auto [device, language] : {
             Case{"Chinese (Simplified)", "Chinese (Traditional)"},
             Case{"Spanish", "Spanish"},
             Case{"Portuguese (Brazil)", "Portuguese"},
             Case{"Filipino", "Filipino"},
             Case{"Dutch", "English"},
         }) {
        UseArea("en");
        host::Localization::SetDeviceLanguage(device);
        GameMgr::GetDefaultLanguage();
        GameMgr mgr;
        mgr.SetDefaultLanguage();
        EXPECT_EQ(host::Localization::CurrentLanguage(), language) << device;
    }
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[GameMgr.Language] currentDeviceLanguage :Chinese (Simplified)"));
    // This reads what the last case of the loop stored, so a new case belongs before the Dutch
    // one.
    EXPECT_EQ(GameMgr::GetStoreLanguageName(), "English");
}

TEST_F(LanguageTest, DeviceLanguageComesFromTheSystemUnlessOverridden) {
    host::ApplicationSettings settings;
    settings.streamingAssetsPath = startup_test::SourceAppFolder();
    settings.systemLanguage = host::SystemLanguage::ChineseSimplified;
    Configure(std::move(settings));
    EXPECT_EQ(host::Localization::DeviceLanguage(), "Chinese (Simplified)");
    host::Localization::SetDeviceLanguage("Polish");
    EXPECT_EQ(host::Localization::DeviceLanguage(), "Polish");
    // An empty optional removes the override, and the system language shows through again.
    host::Localization::SetDeviceLanguage(std::nullopt);
    EXPECT_EQ(host::Localization::DeviceLanguage(), "Chinese (Simplified)");
}

TEST_F(LanguageTest, StoredLanguageWinsAndIsNotRewritten) {
    // The preference holds the short code, and it must be there before SetDefaultLanguage looks
    // for it.
    host::Preferences::SetString(GameMgr::StoreLanguageKey, "Traditional");
    GameMgr mgr;
    mgr.SetDefaultLanguage();
    EXPECT_EQ(host::Localization::CurrentLanguage(), "Chinese (Traditional)") << "chosen by its code";
    // LanguageNameToCode logs this word, so its absence shows that the stored choice wasn't
    // converted and saved again.
    EXPECT_FALSE(log().Contains("languageStr"));
}

TEST_F(LanguageTest, UnknownLanguageNameFails) {
    EXPECT_EQ(GameMgr::LanguageNameToCode("Chinese (Traditional)"), "Traditional");
    // The exception is caught by hand because its text matters too. FAIL covers the case where
    // nothing is thrown.
    try {
        GameMgr::LanguageNameToCode("Klingon");
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "GetCurrentLanguage 没有找到语言 : Klingon");
    }
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[GameMgr.Language] languageStr :Klingon"));
}

TEST_F(LanguageTest, SaveCultureRecordsTheDeviceRegionBeforeTheCultureIsFixed) {
    GameMgr mgr;
    host::CultureInfo::SetDefaultThreadCurrentCulture("zh-CN");
    // Saving has to come first: once the culture is fixed to en-US, the region would be US with
    // 840, and the device's own CN with 156 would be lost.
    mgr.SaveCulture();
    mgr.SetCulture("en-US");
    EXPECT_EQ(host::CultureInfo::CurrentCulture(), "en-US");
    EXPECT_EQ(host::CultureInfo::CurrentUICulture(), "en-US");
    EXPECT_EQ(GameMgr::SaveDate["Region-ISOCode"], "156");
    EXPECT_EQ(GameMgr::SaveDate["Region-GeoId"], "156");
    EXPECT_EQ(GameMgr::SaveDate["Region-Name"], "CN");
    EXPECT_EQ(GameMgr::SaveDate["Region-TwoLetterISORegionName"], "CN");
    EXPECT_EQ(GameMgr::SaveDate["Region-ThreeLetterISORegionName"], "CHN");
}

TEST_F(LanguageTest, SaveCultureFailuresAreLogged) {
    GameMgr mgr;
    host::CultureInfo::SetDefaultThreadCurrentCulture("x-QZ");  // user-defined region
    mgr.SaveCulture();
    // The region has a name but no number, so "0" is recorded and the error is logged without an
    // exception reaching the caller.
    EXPECT_EQ(GameMgr::SaveDate["Region-ISOCode"], "0");
    EXPECT_TRUE(log().Contains(LogLevel::Error, "There is no numeric value for regionInfo QZ"));

    // Emptied so that the check below proves the second run wrote nothing; the entries of the
    // first would still be there.
    GameMgr::SaveDate->clear();
    host::CultureInfo::SetDefaultThreadCurrentCulture("");  // invariant: no region at all
    mgr.SaveCulture();
    EXPECT_TRUE(GameMgr::SaveDate->empty());
    EXPECT_TRUE(log().Contains(LogLevel::Error, "SaveCulture Error : "));
}

TEST_F(LanguageTest, NumericTableHasEveryAssignedCode) {
    const auto& table = Iso3166Helper::Iso3166NumericDictionary();
    EXPECT_EQ(table.size(), 249u);
    // The codes are plain integers, so the 004 of the standard is stored as 4.
    EXPECT_EQ(table.at("AF"), 4);
    EXPECT_EQ(table.at("AX"), 248);
    EXPECT_EQ(table.at("CN"), 156);
    EXPECT_EQ(table.at("TW"), 158);
    EXPECT_EQ(table.at("US"), 840);
    EXPECT_EQ(table.at("ZW"), 716);
}

TEST_F(LanguageTest, TranslationUnescapesAndMissingTermsKeepOnlyTheirPlaceholders) {
    host::Localization::SetCurrentLanguage("English");
    EXPECT_EQ(LocalLocalizeTool::GetLocalTranslate("确定"), "OK");
    // The placeholder stays in the translation for a later Format call, and the expected line
    // break is a real one.
    EXPECT_EQ(LocalLocalizeTool::GetLocalTranslate("检测到大小为{0}的内容需要更新 是否开始下载"),
              "An update of {0} is available.\nDownload now?");
    EXPECT_EQ(LocalLocalizeTool::GetLocalTranslate(""), "");

    host::Localization::SetCurrentLanguage("Japanese");  // ships no table
    // The shown text is only the formatted percentage, never the source text.
    std::string starting = LocalLocalizeTool::GetLocalTranslate("正在启动{0}");
    EXPECT_EQ(starting, "{0}");
    // 0.1234 becomes "12.34 %", and putting it into the bare "{0}" leaves just that.
    std::string percent = host::Format("{0:P2}", 0.1234);
    EXPECT_EQ(host::Format(starting, percent), percent);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "缺少翻译---正在启动{0}"));

    struct Case {
        const char* term;
        const char* skeleton;
    };
    // The results fit a count from {0} upwards that stops at the first index the term lacks, and
    // after {3} at the latest. So "{1} only" gives nothing, the order inside the term doesn't
    // matter, and {4} is dropped.
    for (auto [term, skeleton] : {Case{"提示", ""}, Case{"{1}{0}", "{0}{1}"}, Case{"a{0}b{2}c{1}", "{0}{1}{2}"},
                                  Case{"{3}{2}{1}{0}{4}", "{0}{1}{2}{3}"}, Case{"{1} only", ""}})
        EXPECT_EQ(LocalLocalizeTool::GetLocalTranslate(term), skeleton) << term;
}

}  // namespace

}  // namespace resident
