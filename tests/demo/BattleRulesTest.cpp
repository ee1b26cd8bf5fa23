// The demo's own rules, outside the player: the dice and the term tables.
#include <gtest/gtest.h>

#include <vector>

#include "BattleRules.h"
#include "DemoTerms.h"

namespace demo {

namespace {

// Each call builds its own rules from the seed, so the blows depend on nothing but the seed, the
// fighter and the count.
std::vector<Blow> Roll(std::uint64_t seed, const Fighter& fighter, int count) {
    BattleRules rules(seed);
    std::vector<Blow> blows;
    for (int i = 0; i < count; ++i) blows.push_back(rules.Roll(fighter));
    return blows;
}

// The lengths are compared first, so indexing b by a's positions stays in range.
bool Same(const std::vector<Blow>& a, const std::vector<Blow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].amount != b[i].amount || a[i].element != b[i].element) return false;
    return true;
}

TEST(BattleRulesTest, ASeedGivesTheSameBattleAndAnotherSeedAnother) {
    const Fighter mage{120, true, Element::Ice};
    EXPECT_TRUE(Same(Roll(7, mage, 200), Roll(7, mage, 200)));
    EXPECT_FALSE(Same(Roll(7, mage, 200), Roll(11, mage, 200)));
}

TEST(BattleRulesTest, BlowsStayInTheirRangesAndOnlyHealersHeal) {
    const Fighter knight{100, false, Element::Fire};
    int criticals = 0, elements = 0;
    for (const Blow& blow : Roll(3, knight, 2000)) {
        ASSERT_NE(blow.kind, BlowKind::Heal) << "a knight healed";
        // ±25 % around the attack, twice that on a critical, a third more with an element.
        const int low = blow.kind == BlowKind::Critical ? 150 : 75;
        // For an attack of 100 a plain blow reaches at most 125; a third of that is 41.7, rounded
        // up to 42, so with an element it may reach 167.
        const int high = (blow.kind == BlowKind::Critical ? 250 : 125) + (blow.element != Element::None ? 42 : 0);
        EXPECT_GE(blow.amount, low);
        EXPECT_LE(blow.amount, high);
        criticals += blow.kind == BlowKind::Critical;
        elements += blow.element == Element::Fire;
    }
    // One percent of 2000 rolls is 20 blows, so the tolerance of 120 allows six percentage points
    // either way.
    EXPECT_NEAR(criticals, 2000 * BattleRules::kCriticalPercent / 100, 120);
    EXPECT_NEAR(elements, 2000 * BattleRules::kElementPercent / 100, 120);

    int heals = 0;
    for (const Blow& blow : Roll(3, {100, true, Element::None}, 2000)) heals += blow.kind == BlowKind::Heal;
    EXPECT_NEAR(heals, 2000 * BattleRules::kHealPercent / 100, 120);
    EXPECT_EQ(BattleRules(1).Pick(0), 0);
}

TEST(DemoTermsTest, TextsComeFromTheTableAndAMissingTermShowsAsItStands) {
    DemoTerms terms;
    std::string error;
    ASSERT_TRUE(terms.Load(R"({"第 {0} 回合": "Round {0}", "蓝队": "Blue"})", &error)) << error;
    EXPECT_EQ(terms.Format("第 {0} 回合", "3"), "Round 3");
    EXPECT_EQ(terms.Get("蓝队"), "Blue");
    // A missing key comes back unchanged, so an untranslated text is still shown.
    EXPECT_EQ(terms.Get("红队"), "红队");
    EXPECT_EQ(DemoTerms::CodeFor("Chinese (Traditional)"), "zh");
    // A language without a code of its own falls back to English.
    EXPECT_EQ(DemoTerms::CodeFor("Korean"), "en");
}

TEST(DemoTermsTest, ATableThatIsNotAnObjectOfTextsIsRefusedAndTheOldOneKept) {
    DemoTerms terms;
    ASSERT_TRUE(terms.Load(R"({"蓝队": "Blue"})", nullptr));
    // Among these are valid JSON of the wrong shape (an array, a number as a value) and JSON that
    // breaks off.
    for (const char* bad : {R"(["蓝队"])", R"({"蓝队": 3})", "{", ""}) {
        // A fresh string for each table, so a message found in it was written by this load.
        std::string error;
        EXPECT_FALSE(terms.Load(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        // The earlier table still answers, so a failed load must not clear or half fill it.
        EXPECT_EQ(terms.Get("蓝队"), "Blue") << bad;
    }
}

}  // namespace

}  // namespace demo
