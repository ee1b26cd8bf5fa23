/*
 * Checks translation lookup, the reversal of right-to-left text, and the culture and region data.
 * The fixture writes a small language list and two tables to disk and points the application's
 * streaming assets at them before a test body runs, so translations come from real files. The
 * culture and region tests do not use those files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/localization/CultureInfo.h"
#include "host/localization/IsoRegionTable.h"
#include "host/localization/Localization.h"
#include "host/localization/RegionInfo.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

class LocalizationTest : public test::EngineFixture {
protected:
    LocalizationTest() {
        std::filesystem::create_directories(dataDir() / "app/Localization");
        Write("Localization/Languages.json",
              R"([{"Name": "Arabic", "Code": "ar"}, {"Name": "English", "Code": "en"}])");
        Write("Localization/English.json", R"({"确定": "OK", "提示": 5})");
        Write("Localization/Arabic.json", R"({"版本": "الإصدار 1.25 {0}"})");
        ApplicationSettings settings;
        // This has to be the directory that holds Localization, the one Write puts its files in,
        // or the lookups would find no tables.
        settings.streamingAssetsPath = dataDir() / "app";
        Application::Configure(std::move(settings));
    }
    void Write(const std::string& path, const std::string& text) { std::ofstream(dataDir() / "app" / path) << text; }
};

TEST_F(LocalizationTest, TranslatesFromThePackagedTableOfTheCurrentLanguage) {
    EXPECT_EQ(Localization::GetTranslation("确定"), "") << "no language yet";
    // The language is chosen by its code and read back by its name, as paired in Languages.json.
    Localization::SetCurrentLanguage("en");
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
    EXPECT_EQ(Localization::GetTranslation("确定"), "OK");
    EXPECT_EQ(Localization::GetTranslation("提示"), "") << "a non-text entry translates to nothing";
    EXPECT_EQ(Localization::GetTranslation("missing"), "");
    Localization::SetCurrentLanguage("Klingon");
    EXPECT_EQ(Localization::GetTranslation("确定"), "");
}

TEST_F(LocalizationTest, RightToLeftTextIsReversedButNumbersAndParametersKeepTheirOrder) {
    Localization::SetCurrentLanguage("Arabic");
    EXPECT_EQ(Localization::GetTranslation("版本"), "{0} 1.25 رادصإلا");
    // A colon or comma between digits belongs to the number, so 12:30 and 1,000 keep their order.
    // The full stop in "1,000." has no digit after it and moves to the front.
    EXPECT_EQ(Localization::FixRightToLeft("ab 12:30 c"), "c 12:30 ba");
    EXPECT_EQ(Localization::FixRightToLeft("1,000."), ".1,000");
    EXPECT_FALSE(Localization::IsRightToLeft("English"));
}

TEST_F(LocalizationTest, CultureNamesFromLocales) {
    struct Case {
        const char* locale;
        const char* culture;
    };
    // The encoding after the dot and the modifier after the @ are dropped, and underscores become
    // hyphens.
    for (auto [locale, culture] :
         {Case{"zh_CN.UTF-8", "zh-CN"}, Case{"en_US", "en-US"}, Case{"zh_Hant_TW", "zh-Hant-TW"}, Case{"C", ""},
          Case{"POSIX", ""}, Case{"de", "de"}, Case{"pt_BR@euro", "pt-BR"}})
        EXPECT_EQ(CultureInfo::FromLocale(locale), culture) << locale;
    CultureInfo::SetDefaultThreadCurrentCulture("en-US");
    EXPECT_EQ(CultureInfo::CurrentCulture(), "en-US");
}

TEST_F(LocalizationTest, RegionInfoOfCultures) {
    RegionInfo china("zh-CN");
    EXPECT_EQ(china.TwoLetterISORegionName(), "CN");
    EXPECT_EQ(china.ThreeLetterISORegionName(), "CHN");
    EXPECT_EQ(china.DisplayName(), "China");
    EXPECT_EQ(china.GeoId(), 156);
    // The region is the last part, so the script Hant is passed over; a bare region such as US
    // works too.
    EXPECT_EQ(RegionInfo("zh-Hant-TW").ThreeLetterISORegionName(), "TWN");
    EXPECT_EQ(RegionInfo("US").GeoId(), 840);

    // QZ is accepted as a region name without being known, whereas "en" has no region part and
    // throws.
    RegionInfo custom("x-QZ");
    EXPECT_EQ(custom.Name(), "QZ");
    EXPECT_FALSE(custom.isKnown());
    EXPECT_THROW(RegionInfo("en"), ArgumentError);
    EXPECT_THROW(RegionInfo(""), ArgumentError);

    ASSERT_EQ(IsoRegions().size(), 249u);
    // The order is strict, so a duplicate code fails here as well.
    for (std::size_t i = 1; i < IsoRegions().size(); ++i) EXPECT_LT(IsoRegions()[i - 1].alpha2, IsoRegions()[i].alpha2);
    EXPECT_EQ(FindIsoRegion("AX")->numeric, 248);
    EXPECT_EQ(FindIsoRegion("XX"), nullptr);
}

}  // namespace
}  // namespace resident::host
