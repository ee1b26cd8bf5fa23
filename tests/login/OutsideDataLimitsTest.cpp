/*
 * Feeds oversized numbers and very deep nesting to a table of JSON readers and expects the same
 * exception type from them, then tests the depth limit of the common parser at its exact edge. The
 * table wraps the readers in one call signature, so a single loop covers the pairs of reader and
 * text. Results are thrown away, as only the way of failing counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "crates/Manifest.h"
#include "crates/VersionFile.h"
#include "floatingtext/DamageTextGlyphAtlas.h"
#include "host/Errors.h"
#include "host/animation/AnimationClip.h"
#include "host/json/JsonParse.h"
#include "host/object/ObjectTemplate.h"
#include "host/prefs/PreferenceStore.h"
#include "host/skeleton/SkeletonData.h"
#include "login/FilingNoticeSetting.h"
#include "registry/DeploymentSetting.h"
#include "registry/GamePackageSetting.h"
#include "registry/GameServerGroup.h"
#include "registry/RuntimeGameServer.h"
#include "sdk/PublisherAnswer.h"

namespace resident {
namespace {

// Every reader of outside JSON, handed the same hostile text: each must report
// invalid data in its own words, never another error type and never a crash.
struct OutsideParser {
    // Shown in the trace of a failure, which otherwise would not tell which reader was running.
    const char* name;
    std::function<void(std::string_view)> parse;
};

// A new reader of outside JSON is covered by adding a row. The row must let the reader's exception
// through, or turn another kind of failure into InvalidDataError.
const OutsideParser kParsers[] = {
    {"version file", [](std::string_view t) { crates::VersionFile::Parse(t); }},
    {"manifest", [](std::string_view t) { crates::Manifest::Parse(t); }},
    {"preferences", [](std::string_view t) { host::PreferenceStore().Deserialize(t); }},
    {"object template", [](std::string_view t) { host::ObjectTemplate::Parse(t, "t"); }},
    {"animation clip", [](std::string_view t) { host::AnimationClip::Parse(t, "clip"); }},
    {"skeleton data", [](std::string_view t) { host::SkeletonData::Parse(t, "skeleton"); }},
    {"server list", [](std::string_view t) { GameServerGroup::FromJson(t); }},
    {"runtime server", [](std::string_view t) { RuntimeGameServer::FromJson(t); }},
    {"package setting", [](std::string_view t) { GamePackageSetting::FromJson(t); }},
    {"deployment setting", [](std::string_view t) { DeploymentSetting::FromJson(t); }},
    {"filing notice", [](std::string_view t) { FilingNoticeSetting::FromJson(t); }},
    {"SDK answer", [](std::string_view t) { PublisherAnswer::Parse(t); }},
    {"glyph atlas",
     [](std::string_view t) {
         // The atlas reports failure by a false result and an error text, so this row turns the
         // two into the exception that the loop expects.
         Game::FloatingText::DamageTextGlyphAtlas atlas;
         std::string error;
         if (!atlas.Deserialize(
                 t, [](std::string_view) { return nullptr; }, &error))
             throw host::InvalidDataError(error);
     }},
};

// Nested(3) is [[[]]], which is well formed, so only its depth can be refused.
std::string Nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Each round opens an object and an array, so the real depth is twice the argument: 2 gives
// {"children":[{"children":[]}]}, four levels deep.
std::string NestedObjects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += R"({"children":[)";
    for (std::size_t i = 0; i < depth; ++i) text += "]}";
    return text;
}

TEST(OutsideDataLimitsTest, HugeNumbersAndDeepNestingAreInvalidDataForEveryReader) {
    // 1e999 and 8e647 are valid JSON numbers but lie beyond the largest double, about 1.8e308.
    // Both nested texts go far past the limit of 256 levels.
    const std::string hostile[] = {
        R"({"format": 1e999, "version": 8e647, "size": 1e999, "entries": {"k": {"t": "i", "v": 1e999}}})",
        "[-1e999]",
        Nested(5000),
        NestedObjects(5000),
    };
    for (const auto& parser : kParsers)
        for (const auto& text : hostile) {
            // The text is cut to 40 characters because the nested ones run to 10000 and more.
            SCOPED_TRACE(std::string(parser.name) + " <- " + text.substr(0, 40));
            EXPECT_THROW(parser.parse(text), host::InvalidDataError);
        }
}

TEST(OutsideDataLimitsTest, TheDepthLimitIsExactAndIgnoresBracketsInStrings) {
    // The limit itself is still accepted and one level more is not, which pins the comparison
    // against being off by one.
    EXPECT_NO_THROW(host::json::Parse(Nested(host::json::kMaxDepth), "d"));
    EXPECT_THROW(host::json::Parse(Nested(host::json::kMaxDepth + 1), "d"), host::InvalidDataError);
    // The string holds 5000 brackets, an escaped quote and two braces. A depth count that took the
    // escaped quote for the end of the string would go wrong on the braces.
    const std::string quoted = "[\"" + std::string(5000, '[') + "\\\"{{\"]";
    EXPECT_NO_THROW(host::json::Parse(quoted, "d"));
    try {
        host::json::Parse(Nested(5000), "template 'deep'");
        // Reached only if nothing was thrown; without it the test would pass in silence.
        FAIL();
    } catch (const host::InvalidDataError& e) {
        // The name given by the caller leads the message, so a reader's error says which input was
        // refused.
        EXPECT_STREQ(e.what(), "template 'deep': nested deeper than 256 levels");
    }
}

}  // namespace
}  // namespace resident
