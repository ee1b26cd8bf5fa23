/*
 * Checks that the throwing, the optional and the yes-or-no way of parsing JSON text reject the
 * same malformed inputs, and that a document reads its top level under the rules it was given.
 * ParseFailure turns a thrown error into a string so that matchers can inspect it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/Errors.h"
#include "host/json/JsonDocument.h"
#include "host/json/JsonParse.h"

namespace resident::host::json {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string ParseFailure(std::string_view text) {
    try {
        (void)Parse(text, "settings");
    } catch (const InvalidDataError& e) {
        return e.what();
    }
    return "parsed";
}

TEST(JsonParseTest, MalformedTextAndNumbersBeyondDoubleAreInvalidData) {
    for (const char* text : {R"({"a": )", "", "[1e999]", "{\"a\": -1e400}", "nul"}) {
        SCOPED_TRACE(text);
        EXPECT_THAT(ParseFailure(text), StartsWith("settings: not valid JSON ("));
        EXPECT_FALSE(TryParse(text));
        EXPECT_FALSE(IsValid(text));
    }
    EXPECT_THAT(ParseFailure(R"({"a": )"), HasSubstr("parse error")) << "the parser's account says where";
    EXPECT_EQ(TryParse(R"({"a": [1, 2]})").value(), nlohmann::json({{"a", {1, 2}}}));
    EXPECT_TRUE(IsValid("null"));
}

TEST(JsonParseTest, DocumentReadsItsTopLevelUnderItsRules) {
    const Document document(R"({"NAME": null})", "record", {Keys::IgnoreCase, Null::Empty});
    // The key NAME answers to Name because case is ignored, and its null reads as an empty string.
    EXPECT_EQ(document->Get<std::string>("Name"), "");
    EXPECT_THROW(Document("{", "record"), InvalidDataError);
}

}  // namespace
}  // namespace resident::host::json
