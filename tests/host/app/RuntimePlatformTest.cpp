/*
 * Checks the mapping between platform names and enum values in both directions. Parsing returns an
 * empty result for an unknown name and fills the error text, which the tests then search for the
 * rejected name and the accepted choices.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/app/RuntimePlatform.h"

namespace resident::host {
namespace {

TEST(RuntimePlatformTest, CommandLineNamesSelectEveryPlatform) {
    struct Case {
        const char* name;
        RuntimePlatform platform;
    };
    // Several names may lead to one platform: short names and the enum's own names are both
    // accepted, and letter case is ignored.
    const Case cases[] = {
        {"android", RuntimePlatform::Android},
        {"ios", RuntimePlatform::IPhonePlayer},
        {"windows", RuntimePlatform::WindowsPlayer},
        {"webgl", RuntimePlatform::WebGLPlayer},
        {"editor", RuntimePlatform::LinuxEditor},
        {"linux", RuntimePlatform::LinuxPlayer},
        {"windows-editor", RuntimePlatform::WindowsEditor},
        {"osx-editor", RuntimePlatform::OSXEditor},
        {"ANDROID", RuntimePlatform::Android},
        {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
        {"webglplayer", RuntimePlatform::WebGLPlayer},
    };
    for (const auto& c : cases) {
        // The text starts out filled so that the check below proves that a successful parse clears
        // it.
        std::string error = "stale";
        auto parsed = ParseRuntimePlatform(c.name, error);
        ASSERT_TRUE(parsed) << c.name << ": " << error;
        EXPECT_EQ(*parsed, c.platform) << c.name;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(ParseRuntimePlatform(CommandLineName(c.platform), error), c.platform) << "formatting round-trips";
    }
}

TEST(RuntimePlatformTest, UnknownNamesAreRefusedWithTheChoices) {
    // The trailing space shows that names are not trimmed, and "i0s" has a zero in place of the
    // letter.
    for (const char* bad : {"xbox", "", "android ", "i0s"}) {
        std::string error;
        EXPECT_FALSE(ParseRuntimePlatform(bad, error)) << bad;
        EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos) << error;
        for (const char* choice : {"android", "ios", "windows", "webgl", "editor", "linux"})
            EXPECT_NE(error.find(choice), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace resident::host
