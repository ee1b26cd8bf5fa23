/*
 * Checks the parsing of options without starting a player. One test builds its arguments from the
 * parser's own option table, so that the help text and the parser cannot drift apart; the others
 * pin the parsed values, the defaults and the words of the refusals. A refusal is an empty
 * optional with its reason in a separate string.
 */
#include <gtest/gtest.h>

#include "player/PlayerOptions.h"

namespace resident::player {

namespace {

// The reason is copied out on success too, so a caller's string never keeps an older message.
std::optional<PlayerOptions> Parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string e;
    auto options = ParsePlayerOptions(args, e);
    if (error) *error = e;
    return options;
}

TEST(PlayerOptionsTest, HelpListsEveryOptionTheParserTakes) {
    const std::string usage = PlayerUsage();
    for (const auto& option : PlayerOptionTable()) {
        // Rebuilds the start of a help line, such as "--yes, -y" or "--screenshot-every N DIR";
        // the two spaces searched for in front are the indent.
        std::string head = std::string(option.name);
        if (!option.alias.empty()) head += ", " + std::string(option.alias);
        if (!option.values.empty()) head += " " + std::string(option.values);
        EXPECT_NE(usage.find("  " + head), std::string::npos) << head;
        std::vector<std::string> args{std::string(option.name)};
        // Makes up values that should parse: a size for WxH, otherwise 2 first and dir after it,
        // so --screenshot-every gets 2 and dir. A new option that refuses these needs its own case
        // here.
        for (std::size_t i = 0; i < option.valueCount(); ++i)
            args.push_back(option.values == "WxH" ? "1080x2400" : i == 0 ? "2" : "dir");
        EXPECT_TRUE(Parse(args)) << option.name;
        if (option.alias.empty()) continue;
        args[0] = std::string(option.alias);
        EXPECT_TRUE(Parse(args)) << option.alias;
    }
    for (const auto& line : {"--headless", "--screenshot-every N DIR", "--yes, -y"})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
}

TEST(PlayerOptionsTest, ValuesAndRefusals) {
    auto o = Parse({"--headless", "-y", "--screenshot-every", "30", "/tmp/frames", "--scene", "login", "--frames", "9",
                    "--size", "1080x2400"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->yes);
    EXPECT_EQ(o->screenshotEvery, 30);
    EXPECT_EQ(o->screenshotDir, "/tmp/frames");
    EXPECT_EQ(o->scene, "login");
    EXPECT_EQ(o->frames, 9);
    EXPECT_EQ(o->width, 1080);
    EXPECT_EQ(o->height, 2400);

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each text is a fragment of the expected reason. 3x and 1280x720x3 begin with a valid value,
    // so they show that leftover characters are refused.
    for (const auto& c : {Case{{"--screenshot-every", "0", "d"}, "above 0"},
                          Case{{"--screenshot-every", "5"}, "needs N DIR"}, Case{{"--frames", "-1"}, "non-negative"},
                          Case{{"--frames", "3x"}, "non-negative"}, Case{{"--bogus"}, "unknown option '--bogus'"},
                          Case{{"--scene"}, "needs NAME|INDEX"}, Case{{"--size", "1280"}, "WIDTHxHEIGHT"},
                          Case{{"--size", "1280x"}, "WIDTHxHEIGHT"}, Case{{"--size", "0x720"}, "from 64"},
                          Case{{"--size", "1280x99999"}, "to 8192"}, Case{{"--size", "1280x720x3"}, "WIDTHxHEIGHT"}}) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PlayerOptionsTest, TheFirstFrameReportTakesADescriptorNumber) {
    // -1 means that no report was asked for, which is why giving -1 explicitly is refused below.
    EXPECT_EQ(Parse({})->firstFrameFd, -1);
    EXPECT_EQ(Parse({"--report-first-frame", "3"})->firstFrameFd, 3);
    for (const char* bad : {"-1", "three", "3 "}) {
        std::string error;
        EXPECT_FALSE(Parse({"--report-first-frame", bad}, &error)) << bad;
        EXPECT_NE(error.find("file descriptor"), std::string::npos) << error;
    }
}

}  // namespace

}  // namespace resident::player
