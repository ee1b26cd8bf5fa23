/*
 * Exercises how a JSON reader turns members into typed C++ values under rules for key case, null
 * and whole-number floats, and the exact fault text when a value does not fit. Fault and ReadV
 * both parse an object and read its member "v": the first returns the message, or "read" when
 * nothing threw, and the second returns the value. The path tests call the reader directly, since
 * their faults arise inside nested arrays, maps and objects.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Errors.h"
#include "host/json/JsonReader.h"

namespace resident::host::json {
namespace {

// Reads member "v" of `text` into a T under `rules`; the fault's text when it throws.
template <class T>
std::string Fault(const char* text, Rules rules = {}) {
    const auto object = nlohmann::json::parse(text);
    try {
        T field{};
        Reader(object, "doc", rules).Read("v", field);
    } catch (const InvalidDataError& e) {
        return e.what();
    }
    return "read";
}

// `field` is the value held before the read, so a caller can tell a member that was left alone
// ("kept" survives) from one that was overwritten. A fault is not caught here and fails the test.
template <class T>
T ReadV(const char* text, Rules rules, T field = {}) {
    const auto object = nlohmann::json::parse(text);
    Reader(object, "doc", rules).Read("v", field);
    return field;
}

constexpr Rules kStrict{};
constexpr Rules kNullMissing{Keys::Exact, Null::Missing};
constexpr Rules kNullEmpty{Keys::Exact, Null::Empty};
constexpr Rules kWholeFloats{Keys::Exact, Null::Invalid, Integers::WholeFloats};

TEST(JsonReaderTest, NullIsAWrongValueMissingOrEmptyAsTheRulesSay) {
    EXPECT_EQ(Fault<std::string>(R"({"v": null})", kStrict), "doc: v: expected a string");
    EXPECT_EQ(ReadV<std::string>(R"({"v": null})", kNullMissing, "kept"), "kept");
    EXPECT_EQ(ReadV<std::string>(R"({"v": null})", kNullEmpty, "kept"), "");
    // An optional takes null as none even under the strict rules, and loses the value it held.
    EXPECT_EQ(ReadV<std::optional<std::string>>(R"({"v": null})", kStrict, "kept"), std::nullopt);
    EXPECT_EQ(ReadV<std::vector<std::string>>(R"({"v": null})", kNullEmpty, {"kept"}), std::vector<std::string>{});
    using Map = std::map<std::string, std::string>;
    // The null rule reaches the map's values too: "a" becomes an empty string instead of a fault.
    EXPECT_EQ(ReadV<Map>(R"({"v": {"a": null, "b": "x"}})", kNullEmpty), (Map{{"a", ""}, {"b", "x"}}));
    auto shared = ReadV<std::shared_ptr<Map>>(R"({"v": null})", kNullEmpty);
    ASSERT_TRUE(shared) << "a shared map is never none";
    EXPECT_TRUE(shared->empty());
    // A number or a boolean has no empty value.
    EXPECT_EQ(Fault<bool>(R"({"v": null})", kNullEmpty), "doc: v: expected true or false");
    EXPECT_EQ(Fault<int>(R"({"v": null})", kNullEmpty), "doc: v: expected an integer");

    const auto object = nlohmann::json::parse(R"({"v": null})");
    // Under Null::Missing a null member counts as absent: Find gives nullptr, while Get needs the
    // member and throws.
    EXPECT_EQ(Reader(object, "doc", kNullMissing).Find("v"), nullptr);
    EXPECT_THROW((void)Reader(object, "doc", kNullMissing).Get<std::string>("v"), InvalidDataError);
}

TEST(JsonReaderTest, NumbersFitTheirTypeOrAreRefused) {
    EXPECT_EQ(ReadV<int>(R"({"v": 3.0})", kWholeFloats), 3);
    EXPECT_EQ(ReadV<int>(R"({"v": 1e2})", kWholeFloats), 100);
    EXPECT_EQ(Fault<int>(R"({"v": 3.0})", kStrict), "doc: v: expected an integer");
    EXPECT_EQ(Fault<int>(R"({"v": 3.5})", kWholeFloats), "doc: v: expected an integer");
    EXPECT_EQ(Fault<int>(R"({"v": "3"})", kWholeFloats), "doc: v: expected an integer")
        << "numbers written as text are not numbers";
    // 4294967296 is 2^32, so a plain cast to 32 bits would quietly give 0 instead of a fault.
    EXPECT_EQ(Fault<std::int32_t>(R"({"v": 4294967296})"), "doc: v: integer 4294967296 is out of range");
    EXPECT_EQ(Fault<std::uint16_t>(R"({"v": -1})"), "doc: v: integer -1 is out of range");
    // This is 2^64 - 1, which fits an unsigned 64-bit integer; cast to a signed one it would
    // become -1.
    EXPECT_EQ(Fault<std::int64_t>(R"({"v": 18446744073709551615})"),
              "doc: v: integer 18446744073709551615 is out of range");
    // The largest float is about 3.4e38, so 1e39 fits a double but not a float.
    EXPECT_EQ(Fault<float>(R"({"v": 1e39})"), "doc: v: number 1e+39 is out of range");
    EXPECT_DOUBLE_EQ(ReadV<double>(R"({"v": 1e300})", kStrict), 1e300);
    EXPECT_EQ(Fault<double>(R"({"v": true})"), "doc: v: expected a number");
    EXPECT_EQ((Fault<std::array<float, 3>>(R"({"v": [1, 2]})")), "doc: v: expected an array of 3 numbers");
    EXPECT_EQ((ReadV<std::array<float, 2>>(R"({"v": [1, 2.5]})", kStrict)), (std::array<float, 2>{1, 2.5f}));
}

// `read` has to provoke the fault, and `fault` is the whole message, compared exactly: document,
// path, then reason.
struct PathCase {
    const char* text;
    std::function<void(const Reader&)> read;
    const char* fault;
};

TEST(JsonReaderTest, FaultsNameTheDocumentAndThePath) {
    const PathCase cases[] = {
        {"[1]", [](const Reader& r) { r.Has("a"); }, "doc: (root): expected an object"},
        {"{}", [](const Reader& r) { (void)r.At("name"); }, R"(doc: (root): missing "name")"},
        {R"({"a": [{"b": "x"}]})", [](const Reader& r) { (void)r.At("a").Items()[0].Get<int>("b"); },
         "doc: a[0].b: expected an integer"},
        {R"({"l": [1, "x"]})", [](const Reader& r) { (void)r.Get<std::vector<int>>("l"); },
         "doc: l[1]: expected an integer"},
        {R"({"m": {"k": 1}})", [](const Reader& r) { (void)r.Get<std::map<std::string, std::string>>("m"); },
         "doc: m.k: expected a string"},
        {R"({"a": {}})", [](const Reader& r) { (void)r.At("a").Items(); }, "doc: a: expected an array"},
        {R"({"a": [[]]})", [](const Reader& r) { r.At("a").Items()[0].Fail("too short"); }, "doc: a[0]: too short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto object = nlohmann::json::parse(c.text);
        try {
            c.read(Reader(object, "doc"));
            // Reached when nothing threw; unlike a fatal assertion it lets the loop go on to the
            // remaining cases.
            ADD_FAILURE() << "read without a fault";
        } catch (const InvalidDataError& e) {
            EXPECT_STREQ(e.what(), c.fault);
        }
    }
}

TEST(JsonReaderTest, CaseInsensitiveRecordsReportTheNameTheyAskedFor) {
    const auto object = nlohmann::json::parse(R"({"AREA": 5, "platform": "web"})");
    const Reader record(object, "GamePackageSetting", {Keys::IgnoreCase, Null::Empty});
    EXPECT_EQ(record.Get<std::string>("Platform"), "web");
    try {
        (void)record.Get<std::string>("Area");
        ADD_FAILURE() << "a number read as text";
    } catch (const InvalidDataError& e) {
        // The path uses the name asked for, Area, although the text spells the key AREA.
        EXPECT_STREQ(e.what(), "GamePackageSetting: Area: expected a string");
    }
    std::string untouched = "default";
    EXPECT_FALSE(record.Read("ChannelId", untouched));
    EXPECT_EQ(untouched, "default");
}

}  // namespace
}  // namespace resident::host::json
