/*
 * Pins down how component types are registered under a name and how their fields convert to and
 * from JSON. Every test starts with one type registered that has a field of each supported shape
 * used here, and the destructor removes all the names a test may have added. Two tables drive the
 * conversions: one lists inputs with what the field writes back, the other lists inputs that must
 * be refused with a message and no change to the field.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/Errors.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/Component.h"

namespace resident::host {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// The one-byte underlying type sets the range for the "team" field: 300 is over 255 and is refused
// as out of range.
enum class Team : std::uint8_t { Red = 1, Blue = 2 };

class Stats : public Component {
public:
    bool flag = false;
    std::int32_t hp = 10;
    std::int64_t big = 0;
    float speed = 1.5f;
    double ratio = 0.25;
    std::string label = "none";
    Vec2 v2{1, 2};
    Vec3 v3{1, 2, 3};
    Vec4 v4{};
    Quaternion turn{};
    Color tint = Color::white();
    Team team = Team::Red;
    std::vector<int> ids;
    std::vector<std::string> names;
    std::vector<float> weights;
    float fraction = 0.5f;  // exposed to templates as a percentage
};

class StatsBase : public Component {
public:
    int inherited = 0;
};
class DerivedStats : public StatsBase {};
class Other : public Component {};

class TypeRegistryTest : public ::testing::Test {
protected:
    TypeRegistryTest() { RegisterStats(); }
    ~TypeRegistryTest() override {
        // Not every test registers all three names. Unregistering an absent one just returns
        // false, so the list can be run in full each time.
        for (const char* name : {"RegStats", "RegDerived", "RegOther"}) TypeRegistry::Unregister(name);
    }

    // Fifteen member pointers plus one getter and setter pair give the 16 fields the tests count.
    // The idempotence test calls this a second time.
    static void RegisterStats() {
        TypeRegistry::Register<Stats>("RegStats")
            .Field("flag", &Stats::flag)
            .Field("hp", &Stats::hp)
            .Field("big", &Stats::big)
            .Field("speed", &Stats::speed)
            .Field("ratio", &Stats::ratio)
            .Field("label", &Stats::label)
            .Field("v2", &Stats::v2)
            .Field("v3", &Stats::v3)
            .Field("v4", &Stats::v4)
            .Field("turn", &Stats::turn)
            .Field("tint", &Stats::tint)
            .Field("team", &Stats::team)
            .Field("ids", &Stats::ids)
            .Field("names", &Stats::names)
            .Field("weights", &Stats::weights)
            .Field(
                "percent", [](const Stats& s) { return s.fraction * 100; },
                [](Stats& s, float percent) { s.fraction = percent / 100; });
    }

    // Throws on an unknown name, so a typo in a case table shows up as a clear test failure
    // instead of a null dereference. "RegStats" itself must be registered, because the result of
    // Find is used unchecked.
    static const FieldDescriptor& FieldOf(const char* name) {
        const FieldDescriptor* field = TypeRegistry::Find("RegStats")->FindField(name);
        if (!field) throw std::runtime_error(std::string("no field ") + name);
        return *field;
    }
    static json Write(const Stats& s, const char* field) {
        std::string problem;
        return FieldOf(field).Write(s, FieldContext{}, problem);
    }
};

TEST_F(TypeRegistryTest, CreatesAndNamesTypesByExactName) {
    auto created = TypeRegistry::Create("RegStats");
    ASSERT_NE(dynamic_cast<Stats*>(created.get()), nullptr);
    EXPECT_EQ(TypeRegistry::TypeNameOf(*created), "RegStats");
    EXPECT_EQ(TypeRegistry::Create("regstats"), nullptr);
    EXPECT_EQ(TypeRegistry::Find("REGSTATS"), nullptr);

    // This type is not registered in this test, so it has no registry name, yet its description
    // must still mention the class.
    Other other;
    EXPECT_EQ(TypeRegistry::TypeNameOf(other), "");
    EXPECT_THAT(TypeRegistry::DescribeType(other), HasSubstr("Other"));

    const TypeDescriptor* type = TypeRegistry::Find("RegStats");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->fields().size(), 16u);
    EXPECT_EQ(type->FindField("team")->kind(), FieldKind::Enum);
    EXPECT_EQ(type->FindField("ids")->kind(), FieldKind::List);
    EXPECT_EQ(type->FindField("ids")->elementKind(), FieldKind::Int32);
    EXPECT_EQ(type->FindField("Speed"), nullptr);
}

TEST_F(TypeRegistryTest, RegistrationIsIdempotentForTheSameTypeAndRejectsClashes) {
    RegisterStats();
    EXPECT_EQ(TypeRegistry::Find("RegStats")->fields().size(), 16u) << "fields are not duplicated";

    // Three separate clashes: a name held by another type, a type already held under another name,
    // and an empty name.
    EXPECT_THROW(TypeRegistry::Register<Other>("RegStats"), ArgumentError);
    EXPECT_THROW(TypeRegistry::Register<Stats>("RegStatsAlias"), ArgumentError);
    EXPECT_THROW(TypeRegistry::Register<Other>(""), ArgumentError);
    // A refused registration must leave no entry behind under the new name.
    EXPECT_EQ(TypeRegistry::Find("RegStatsAlias"), nullptr);

    // A module unload followed by a reload registers the same names again.
    EXPECT_TRUE(TypeRegistry::Unregister("RegStats"));
    EXPECT_FALSE(TypeRegistry::Unregister("RegStats"));
    EXPECT_EQ(TypeRegistry::Create("RegStats"), nullptr);
    Stats orphan;
    EXPECT_EQ(TypeRegistry::TypeNameOf(orphan), "");
    // Once released, a name can go to a different type, and Create then has to build the new one.
    TypeRegistry::Register<Other>("RegStats");
    EXPECT_NE(dynamic_cast<Other*>(TypeRegistry::Create("RegStats").get()), nullptr);
}

TEST_F(TypeRegistryTest, FieldsDeclaredOnABaseClassBelongToTheRegisteredType) {
    // The member pointer has type int StatsBase::*, not int DerivedStats::*, so Field has to
    // accept pointers to base class members.
    TypeRegistry::Register<DerivedStats>("RegDerived").Field("inherited", &StatsBase::inherited);
    auto created = TypeRegistry::Create("RegDerived");
    std::string problem;
    ASSERT_TRUE(TypeRegistry::Find("RegDerived")->FindField("inherited")->Read(*created, 5, FieldContext{}, problem));
    EXPECT_EQ(static_cast<DerivedStats&>(*created).inherited, 5);
}

// Input and output are kept apart because they can differ: a tint given as an object comes back as
// an array, and one without alpha comes back with alpha 1.
struct ValueCase {
    const char* field;
    json input;
    json written;  // what the field writes back after reading `input`
};

TEST_F(TypeRegistryTest, ValuesReadFromJsonAndWriteBack) {
    // An integer field takes 7.0 because it has no fraction. The "speed" row is stricter than it
    // looks: 0.1f widened to double is about 0.100000001, which would not equal 0.1, so a float
    // has to be written back as its short decimal.
    const std::vector<ValueCase> cases = {
        {"flag", true, true},
        {"hp", 42, 42},
        {"hp", 7.0, 7},
        {"hp", -2147483648LL, -2147483648LL},
        {"big", 9007199254740993LL, 9007199254740993LL},  // not representable as a double
        {"speed", 0.1, 0.1},
        {"ratio", 0.1, 0.1},
        {"label", "h\xc3\xa9llo", "h\xc3\xa9llo"},
        {"v2", {3, 4}, {3, 4}},
        {"v3", {1, -2, 3.5}, {1, -2, 3.5}},
        {"v4", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"turn", {0, 0.5, 0, 0.75}, {0, 0.5, 0, 0.75}},
        {"tint", {{"r", 1}, {"g", 0.5}, {"b", 0.25}, {"a", 0.75}}, {1, 0.5, 0.25, 0.75}},
        {"tint", {{"r", 1}, {"g", 0}, {"b", 0}}, {1, 0, 0, 1}},
        {"tint", {0, 0, 1}, {0, 0, 1, 1}},
        {"team", 2, 2},
        {"ids", {1, 2, 3}, {1, 2, 3}},
        {"names", {"a", "b"}, {"a", "b"}},
        {"weights", json::array(), json::array()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.input.dump());
        // A new object per case keeps a value read by one row from hiding a failure in the next.
        Stats s;
        std::string problem;
        ASSERT_TRUE(FieldOf(c.field).Read(s, c.input, FieldContext{}, problem)) << problem;
        EXPECT_EQ(Write(s, c.field), c.written);
    }
}

// 25 percent passes through the setter as 25 / 100, so the member holds 0.25.
TEST_F(TypeRegistryTest, AccessorFieldsGoThroughTheirSetter) {
    Stats s;
    std::string problem;
    ASSERT_TRUE(FieldOf("percent").Read(s, 25, FieldContext{}, problem));
    EXPECT_FLOAT_EQ(s.fraction, 0.25f);
}

// The problem text is matched as a substring, so a row gives just the telling part of the message.
struct BadCase {
    const char* field;
    json input;
    const char* problem;
};

TEST_F(TypeRegistryTest, ValuesOfTheWrongShapeLeaveTheFieldAlone) {
    // The limits are those of the member types: 3000000000 is above the 32-bit maximum 2147483647,
    // and 18446744073709551615 is above the signed 64-bit one. For a tint only alpha may be left
    // out, so an object with just "r" fails.
    const std::vector<BadCase> cases = {
        {"hp", "five", "expected an integer"},
        {"hp", 1.5, "expected an integer"},
        {"hp", 3000000000LL, "out of range"},
        {"big", 18446744073709551615ULL, "out of range"},
        {"team", 300, "out of range"},
        {"flag", 1, "true or false"},
        {"speed", "fast", "expected a number"},
        {"speed", nullptr, "expected a number"},
        {"label", 3, "expected a string"},
        {"v3", {1, 2}, "3 numbers"},
        {"v3", {1, "2", 3}, "3 numbers"},
        {"turn", {{"x", 0}}, "4 numbers"},
        {"tint", {{"r", 1}}, "expected [r, g, b, a]"},
        {"tint", {1, 1}, "expected [r, g, b, a]"},
        {"ids", {1, "x", 3}, "[1]: expected an integer"},
        {"names", "a", "expected an array"},
        {"percent", "half", "expected a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.input.dump());
        Stats s;
        // A non-empty starting list exposes partial reads. With {1, "x", 3} the first element is
        // fine and index 1 fails; the list must still be {9}, neither cleared nor holding the 1.
        s.ids = {9};
        json before = Write(s, c.field);
        std::string problem;
        EXPECT_FALSE(FieldOf(c.field).Read(s, c.input, FieldContext{}, problem));
        EXPECT_THAT(problem, HasSubstr(c.problem));
        EXPECT_EQ(Write(s, c.field), before);
    }
}

}  // namespace
}  // namespace resident::host
