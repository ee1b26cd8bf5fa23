#include <gtest/gtest.h>

#include <optional>

#include "host/json/JsonMember.h"

namespace resident::host::json {
namespace {

struct LookupCase {
    const char* object;
    const char* name;
    Keys keys;
    std::optional<int> found;  // the member's value; none when nothing is found
};

TEST(JsonMemberTest, ExactSpellingWinsThenTheLastCaseVariant) {
    const LookupCase cases[] = {
        {R"({"Area": 1})", "Area", Keys::Exact, 1},
        {R"({"AREA": 1})", "Area", Keys::Exact, std::nullopt},
        {R"({"AREA": 1})", "Area", Keys::IgnoreCase, 1},
        // "area" sorts after "Area", yet the exact spelling wins.
        {R"({"area": 1, "Area": 2})", "Area", Keys::IgnoreCase, 2},
        // No exact spelling: the last variant in member order ("AREA" < "aREA" < "area").
        {R"({"area": 1, "AREA": 2, "aREA": 3})", "Area", Keys::IgnoreCase, 1},
        {R"({"Areas": 1, "Are": 2})", "Area", Keys::IgnoreCase, std::nullopt},
        // Only ASCII letters fold.
        {R"({"ÄREA": 1})", "äREA", Keys::IgnoreCase, std::nullopt},
        {R"([{"Area": 1}])", "Area", Keys::IgnoreCase, std::nullopt},
        {R"("Area")", "Area", Keys::IgnoreCase, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " / " + c.name);
        const auto object = nlohmann::json::parse(c.object);
        const nlohmann::json* member = FindMember(object, c.name, c.keys);
        ASSERT_EQ(member != nullptr, c.found.has_value());
        if (member) {
            EXPECT_EQ(member->get<int>(), *c.found);
        }
    }
}

}  // namespace
}  // namespace resident::host::json
