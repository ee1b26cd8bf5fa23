/*
 * Checks how a command line becomes named values and how they are read back. Parse fills a table
 * shared through static calls, and GetValue converts the stored text to the type of the default it
 * is given.
 */
#include <gtest/gtest.h>

#include "startup/ArgumentsParser.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

// The parsed arguments belong to the engine.
class ArgumentsParserTest : public host::test::EngineFixture {};

TEST_F(ArgumentsParserTest, NamedValuesFlagsAndCaseInsensitiveKeys) {
    // "-Debug" is followed by another key, so it takes no value of its own; "-port" appears twice,
    // with 7000 and then 7001.
    ArgumentsParser::Parse({"player", "-server", "10.0.0.1:8080", "-Debug", "-port", "7000", "--Mode", "fast", "-port",
                            "7001", "-ratio", "1.25", "-name", "x"});
    EXPECT_EQ(ArgumentsParser::GetValue("server", ""), "10.0.0.1:8080");
    EXPECT_TRUE(ArgumentsParser::GetValue("DEBUG", false)) << "a flag followed by another key is true";
    // A flag is stored as the text "true", so it can be read as a string as well.
    EXPECT_EQ(ArgumentsParser::GetValue("Debug", std::string()), "true");
    EXPECT_EQ(ArgumentsParser::GetValue("PORT", 0), 7001) << "a repeated key keeps the later value";
    EXPECT_EQ(ArgumentsParser::GetValue("mode", ""), "fast") << "every leading dash is dropped";
    EXPECT_DOUBLE_EQ(ArgumentsParser::GetValue("ratio", 0.0), 1.25);
    EXPECT_FALSE(ArgumentsParser::GetValue("name", true)) << "only the text true is true";
    EXPECT_EQ(ArgumentsParser::GetValue("name", 5), 5) << "a failed conversion gives the default";
    EXPECT_EQ(ArgumentsParser::GetValue("missing", 9), 9);
    EXPECT_EQ(ArgumentsParser::GetValue("10.0.0.1:8080", 1), 1) << "values are not keys";
}

TEST_F(ArgumentsParserTest, NumbersConvertAsThePlatformReadsThem) {
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    // The default of -1 marks a failed conversion, as no text here spells -1. "1.5" and "1e3" fail
    // only as integers. "99999999999" is above 2147483647, the largest 32-bit int, but fits a
    // double. Surrounding spaces and one leading plus are accepted, trailing letters are not.
    const Case cases[] = {
        {"7000", 7000, 7000.0}, {"+7000", 7000, 7000.0},
        {" 42 ", 42, 42.0},     {"1.5", -1, 1.5},
        {"1e3", -1, 1000.0},    {"+", -1, -1.0},
        {"+-3", -1, -1.0},      {"", -1, -1.0},
        {"12ab", -1, -1.0},     {"99999999999", -1, 99999999999.0},
    };
    for (const auto& c : cases) {
        ArgumentsParser::Parse({"player", "-n", c.text});
        EXPECT_EQ(ArgumentsParser::GetValue("n", -1), c.asInt) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(ArgumentsParser::GetValue("n", -1.0), c.asDouble) << '"' << c.text << '"';
    }
}

}  // namespace

}  // namespace resident
