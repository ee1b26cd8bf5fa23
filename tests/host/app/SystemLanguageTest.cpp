/*
 * Checks that locale names, as found in environment variables, map to the right language.
 * Encodings and modifiers after the name do not affect the result, letter case does not matter,
 * and unknown or empty names give Unknown.
 */
#include <gtest/gtest.h>

#include "host/app/SystemLanguage.h"

namespace resident::host {
namespace {

TEST(SystemLanguageTest, LocaleNamesMapToLanguages) {
    struct Case {
        const char* locale;
        SystemLanguage language;
    };
    // For Chinese, a script outranks a region: zh_TW is traditional, but zh_Hans_TW is simplified.
    // With neither, plain zh stays the general Chinese value.
    const Case cases[] = {
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK.Big5-HKSCS", SystemLanguage::ChineseTraditional},
        {"zh-Hant", SystemLanguage::ChineseTraditional},
        {"zh_Hans_TW", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::Chinese},
        {"en_US.UTF-8", SystemLanguage::English},
        {"C", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},
        {"C.UTF-8", SystemLanguage::English},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"ko_KR", SystemLanguage::Korean},
        {"pt_BR", SystemLanguage::Portuguese},
        {"de_DE@euro", SystemLanguage::German},
        {"FR_fr", SystemLanguage::French},
        {"xx_YY", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
    };
    // The names are compared rather than the enum values, so a failure prints readable languages.
    for (const auto& c : cases)
        EXPECT_EQ(ToString(SystemLanguageFromLocale(c.locale)), ToString(c.language)) << c.locale;
}

}  // namespace
}  // namespace resident::host
