/*
 * Checks how launch parameters mark a player as coming from the feed, and how that state is
 * reported. Resolve classifies the launch, later marks and bus events move it on, and each step
 * may send a phase to the statistics manager or publish the state on the event bus. The context is
 * static, so the fixture resets it before each test.
 */
#include <gtest/gtest.h>

#include "sdk/SdkTestFixture.h"
#include "sdk/StatisticSDKDouble.h"
#include "startup/DouYinFeedLaunchContext.h"

namespace resident {

namespace {

// Records the phases of "ks_game_star" the statistics manager fans out.
class PhaseRecorder : public sdk_test::StatisticSDKDouble {
public:
    std::vector<std::string> phases;
    void EventTrack(const std::string& key, const SDKEventProperties& info) override {
        // Other events are ignored; for this one the phase entry must exist, since at() throws
        // without it.
        if (key == "ks_game_star") phases.push_back(info.at("game_star_phase"));
    }
};

class DouYinFeedLaunchContextTest : public sdk_test::SdkFixture {
protected:
    // The order matters: both recorders are in place before Reset, and both lists are emptied
    // after it, so nothing reported during set-up is counted by a test.
    DouYinFeedLaunchContextTest() {
        recorder = host::SceneObject::Create("rec")->AddComponent<PhaseRecorder>();
        GameMgr::StatisticSDKMgr->AddSDK(recorder);
        states = Record("DouYinFeedLaunchStateChanged");
        DouYinFeedLaunchContext::Reset();
        recorder->phases.clear();
        states->clear();
    }
    PhaseRecorder* recorder = nullptr;
    std::shared_ptr<std::vector<std::shared_ptr<NotifyTable>>> states;
};

TEST_F(DouYinFeedLaunchContextTest, WhoCountsAsAFeedUser) {
    struct Case {
        const char* scene;
        const char* feedScene;
        const char* channel;
        bool revisit, acquisition;
    };
    // The second row is the acquisition case: scene 3041, feed scene 0, channel 2. Each later row
    // changes one of the three, to feed scene 4, scene 3042 or channel 3, and loses it.
    const Case cases[] = {
        {"1043041", "5", "1", true, false}, {"3041", "0", "2", false, true},  {"3041", "4", "2", false, false},
        {"3042", "0", "2", false, false},   {"3041", "0", "3", false, false},
    };
    for (const auto& c : cases) {
        // There is no Reset between rows: a new Resolve replaces the previous classification.
        DouYinFeedLaunchContext::Resolve(c.scene, c.feedScene, std::nullopt, "cid", c.channel);
        EXPECT_EQ(DouYinFeedLaunchContext::IsRevisitUser(), c.revisit) << c.scene << "/" << c.channel;
        EXPECT_EQ(DouYinFeedLaunchContext::IsAcquisitionUser(), c.acquisition) << c.scene << "/" << c.channel;
        EXPECT_EQ(DouYinFeedLaunchContext::IsDirectPlayUser(), c.revisit || c.acquisition);
    }
    // Without a launch scene the player is no feed user, even though feed scene and channel match
    // the acquisition row.
    DouYinFeedLaunchContext::Resolve(std::nullopt, "0", std::nullopt, std::nullopt, "2");
    EXPECT_FALSE(DouYinFeedLaunchContext::IsFeedUser("2"));
}

TEST_F(DouYinFeedLaunchContextTest, PhasesAreReportedOncePerReset) {
    DouYinFeedLaunchContext::Resolve("3041", "0", std::nullopt, "c", "2");
    // True only for the call that makes the change; the repeat returns false and reports nothing.
    EXPECT_TRUE(DouYinFeedLaunchContext::MarkFeedEntered());
    EXPECT_FALSE(DouYinFeedLaunchContext::MarkFeedEntered());
    nc->Post("ReportDouYinDirectPlayFirstReturn");
    nc->Post("ReportDouYinDirectPlayFirstReturn");
    // Resolve reports the start by itself; the second mark and the second post add no entry.
    EXPECT_EQ(recorder->phases, (std::vector<std::string>{"dy_direct_play_start", "dy_direct_play_feed_enter",
                                                          "dy_direct_play_first_return"}));

    DouYinFeedLaunchContext::Reset();
    EXPECT_FALSE(DouYinFeedLaunchContext::IsResolved());
    DouYinFeedLaunchContext::InjectDebugParameters();
    EXPECT_TRUE(DouYinFeedLaunchContext::IsAcquisitionUser());
    // Reset does not empty the recorder, so the three earlier phases stay and two new ones make
    // five.
    EXPECT_EQ(recorder->phases.size(), 5u) << "start and feed enter again after the reset";
}

TEST_F(DouYinFeedLaunchContextTest, StateIsPublishedOnEveryChangeAndOnRequest) {
    DouYinFeedLaunchContext::Resolve("3041", "0", std::nullopt, "c", "1");
    DouYinFeedLaunchContext::MarkFeedStatusListenerReady();
    nc->Post("RequestDouYinFeedLaunchState");
    // One each for Resolve, the listener mark and the explicit request; the request publishes even
    // though nothing changed.
    ASSERT_EQ(states->size(), 3u);
    const auto& last = *states->back();
    EXPECT_EQ(last.Get<bool>("isResolved"), true);
    EXPECT_EQ(last.Get<bool>("isFeedStatusListenerReady"), true);
    EXPECT_EQ(last.Get<bool>("hasFeedEntered"), false);
    EXPECT_EQ(last.Get<std::string>("feedGameChannel"), "1");
    // The key must be present and hold the empty alternative, which differs from a key that was
    // left out.
    ASSERT_NE(last.Find("feedGameExtra"), nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*last.Find("feedGameExtra"))) << "none stays none";
}

TEST_F(DouYinFeedLaunchContextTest, WithoutAnEventBusNothingIsPublished) {
    // Takes the bus away while the fixture's own pointer keeps it, so it can be put back below.
    GameMgr::NC = nullptr;
    DouYinFeedLaunchContext::Resolve("3041", "0", std::nullopt, "c", "2");
    EXPECT_TRUE(DouYinFeedLaunchContext::IsAcquisitionUser());
    GameMgr::NC = nc;
    // With the bus in place this Resolve would have added an entry, so an empty list shows that
    // the classification went ahead without publishing.
    EXPECT_TRUE(states->empty());
}

}  // namespace

}  // namespace resident
