/*
 * Checks how the statistics manager passes calls on to its adapters: in what order they start,
 * what happens when one throws, which payments are dropped and whose identity wins. Recording
 * adapters write into one shared journal, so the order across adapters can be compared as a single
 * list. The channel is set before Initial wherever the start order matters, because it decides
 * which adapters start at once. The last test puts the real analytics adapter behind the same
 * manager and reads back the events it stored.
 */
#include <gtest/gtest.h>

#include "host/analytics/AnalyticsSdk.h"
#include "host/text/Strings.h"
#include "sdk/PlatformServices.h"
#include "sdk/SdkTestFixture.h"
#include "sdk/StatisticSDKDouble.h"

namespace resident {

namespace {

using host::LogLevel;

// A statistics adapter that records its calls in a shared journal.
class Recorder : public sdk_test::StatisticSDKDouble {
public:
    // Static, so it outlives a test; the fixture's constructor empties it before the next one.
    static inline std::vector<std::string> journal;
    std::string name;
    std::string distinctId;

    std::optional<std::string> StatisticSDKName() const override { return name; }
    void Initial() override { journal.push_back(name + ".Initial"); }
    // A null param and one without "orderId" both show up as "-".
    void Pay(const SDKInfo* param) override {
        journal.push_back(name + ".Pay " + (param && param->contains("orderId") ? param->at("orderId") : "-"));
    }
    std::string GetDistinctId() override { return distinctId; }
    void EventTrack(const std::string& key, const SDKEventProperties&) override { journal.push_back(name + "." + key); }
};

class StatisticSDKMgrTest : public sdk_test::SdkFixture {
protected:
    StatisticSDKMgrTest() { Recorder::journal.clear(); }
    // The name is filled in before AddSDK, so the manager is never handed an unnamed recorder.
    Recorder& Add(const std::string& name, const std::string& distinctId = "") {
        auto* recorder = host::SceneObject::Create(name)->AddComponent<Recorder>();
        recorder->name = name;
        recorder->distinctId = distinctId;
        manager().AddSDK(recorder);
        return *recorder;
    }
    StatisticSDKMgr& manager() { return *GameMgr::StatisticSDKMgr; }
};

TEST_F(StatisticSDKMgrTest, OffThePublisherChannelAnalyticsStartsFirstThenTheRestInOrder) {
    SetChannel("webgl-dev");
    Add("QiYuSDK");
    Add("ThinkingSDK");
    Add("QuillonAppSDK");
    auto qiyu = Record("QiYuSDK");
    manager().Initial();
    // Added as QiYu, Thinking, Quillon: only ThinkingSDK is moved to the front, the other two keep
    // the order in which they were added.
    EXPECT_EQ(Recorder::journal,
              (std::vector<std::string>{"ThinkingSDK.Initial", "QiYuSDK.Initial", "QuillonAppSDK.Initial"}));
    EXPECT_TRUE(qiyu->empty());
}

TEST_F(StatisticSDKMgrTest, PublisherChannelDefersEveryOtherStartToTheInitialisationSignal) {
    // On this channel only QuillonAppSDK starts with Initial; the others wait for
    // "QuillonInitCallback".
    SetChannel("android-pt");
    Add("QiYuSDK");
    Add("ThinkingSDK");
    Add("QuillonAppSDK");
    Add("Other");
    manager().Initial();
    EXPECT_EQ(Recorder::journal, std::vector<std::string>{"QuillonAppSDK.Initial"});

    auto distinct = Record("ThinkingDataSetDistinctId");
    // The signal starts the waiting adapters, ThinkingSDK first and the rest as added, without
    // starting QuillonAppSDK again. Its "distinctId" is also sent on as
    // "ThinkingDataSetDistinctId".
    nc->Post("QuillonInitCallback", NotifyTable::Make({{"distinctId", std::string("d-1")}}));
    EXPECT_EQ(Recorder::journal, (std::vector<std::string>{"QuillonAppSDK.Initial", "ThinkingSDK.Initial",
                                                           "QiYuSDK.Initial", "Other.Initial"}));
    ASSERT_EQ(distinct->size(), 1u);
    EXPECT_EQ(distinct->at(0)->Get<std::string>("distinctId"), "d-1");
}

TEST_F(StatisticSDKMgrTest, AFailingStartIsLoggedAndTheOthersStillStart) {
    // Initial may be private here: the manager calls it through the interface, and access is
    // checked against the static type.
    class Failing : public Recorder {
        void Initial() override { throw std::runtime_error("no network"); }
    };
    SetChannel("webgl-dev");
    auto* failing = host::SceneObject::Create("F")->AddComponent<Failing>();
    failing->name = "Failing";
    // Registered ahead of "After", so an exception that ended the start loop would leave the
    // journal empty.
    manager().AddSDK(failing);
    Add("After");
    manager().Initial();
    EXPECT_EQ(Recorder::journal, std::vector<std::string>{"After.Initial"});
    EXPECT_TRUE(log().Contains(LogLevel::Error, "[StatisticSDK] no network\n"));
}

TEST_F(StatisticSDKMgrTest, PaymentsAreReportedOncePerOrderIgnoringCase) {
    Add("A");
    Add("B");
    SDKInfo first{{"orderId", "ord-1"}};
    // Differs from the first id in case only, and so counts as the same order.
    SDKInfo again{{"orderId", "ORD-1"}};
    SDKInfo anonymous{{"amount", "6"}};
    manager().Pay(&first);
    manager().Pay(&again);
    manager().Pay(&anonymous);
    manager().Pay(&anonymous);
    manager().Pay(nullptr);
    // Five calls to two adapters would make ten entries; the repeated order takes away one for
    // each adapter, leaving eight. Payments without an id, or with no data at all, cannot be
    // matched and always go through.
    EXPECT_EQ(Recorder::journal, (std::vector<std::string>{"A.Pay ord-1", "B.Pay ord-1", "A.Pay -", "B.Pay -",
                                                           "A.Pay -", "B.Pay -", "A.Pay -", "B.Pay -"}));
    // The warning quotes the id as it was passed in, not a normalised form.
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[StatisticSDK] Skip duplicated pay report. orderId=ORD-1"));
}

TEST_F(StatisticSDKMgrTest, DistinctIdIsTheLastNonEmptyAnswer) {
    EXPECT_EQ(manager().GetDistinctId(), "");
    // Two adapters answer, around and between silent ones: the first answer, the
    // last adapter's or a silent one each give something else.
    Add("A");
    Add("B", "from-b");
    Add("C");
    Add("D", "from-d");
    Add("E");
    EXPECT_EQ(manager().GetDistinctId(), "from-d");
    // The manager offers the same query as its adapters but has no name of its own.
    EXPECT_EQ(manager().StatisticSDKName(), std::nullopt);
}

TEST_F(StatisticSDKMgrTest, AnalyticsAdapterFollowsTheHandedOverIdentity) {
    // A channel without the deferred start, so Initial brings the adapter up at once. The value
    // returns below as the "CHANNEL" super property.
    SetChannel("webgl-dev");
    auto* thinking = host::SceneObject::Create("T")->AddComponent<ThinkingStatisticSDK>();
    manager().AddSDK(thinking);
    manager().Initial();
    auto& analytics = host::analytics::AnalyticsSdk::Default();
    ASSERT_TRUE(analytics.isInitialized());

    // One identifier per install, stored upper-case and set once as a user property.
    std::string deviceId = host::Preferences::GetString(ThinkingStatisticSDK::kDeviceIdKey);
    ASSERT_EQ(deviceId.size(), 36u);
    EXPECT_EQ(deviceId, host::ToUpperInvariant(deviceId));
    auto events = analytics.store()->ReadAll();
    ASSERT_FALSE(events.empty());
    auto setOnce = std::find_if(events.begin(), events.end(), [](auto& e) { return e["type"] == "user_setOnce"; });
    // Must stop the test on failure, since the iterator is dereferenced next.
    ASSERT_NE(setOnce, events.end());
    EXPECT_EQ((*setOnce)["properties"]["ks_device_id"], deviceId);

    // When both ids are present, "PtOpenId" wins over "distinctId", and the result is also written
    // to the save data.
    nc->Post("ThinkingDataSetDistinctId",
             NotifyTable::Make({{"PtOpenId", std::string("pt-open-9")}, {"distinctId", std::string("d")}}));
    EXPECT_EQ(analytics.GetDistinctId(), "pt-open-9");
    EXPECT_EQ(GameMgr::SaveDate["ThinkingData_DistinctId"], "pt-open-9");
    nc->Post("ThinkingDataSetDistinctId", NotifyTable::Make({{"distinctId", std::string("")}}));
    EXPECT_EQ(analytics.GetDistinctId(), "pt-open-9") << "an empty id is ignored";
    EXPECT_EQ(manager().GetDistinctId(), "pt-open-9");
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "收到消息 [ThinkingDataSetDistinctId]: PtOpenId = ***"));
    EXPECT_FALSE(log().Contains("pt-open-9")) << "the open id is the player's login token";

    manager().Login({{"account", "acc-1"}}, true);
    EXPECT_EQ(analytics.accountId(), "acc-1");
    EXPECT_EQ(analytics.superProperties()["CHANNEL"], "webgl-dev");
    // A missing "account" surfaces as an exception to the caller, unlike a failing Initial, which
    // is caught and logged.
    EXPECT_THROW(manager().Login({{"name", "x"}}, true), std::out_of_range);

    SDKInfo order{{"orderId", "o-9"}, {"price", "6"}};
    manager().Pay(&order);
    thinking->BuyItem("sword", 2, 30.5);
    // Read again, because the earlier list was taken before these two purchases.
    events = analytics.store()->ReadAll();
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter list would wrap
    // round.
    ASSERT_GE(events.size(), 2u);
    // Pay came before BuyItem, so its event is the last but one. The order's price stays text,
    // while the item cost is stored as a number.
    auto& buy = events[events.size() - 2];
    EXPECT_EQ(buy["event"], "product_buy");
    EXPECT_EQ(buy["properties"]["price"], "6");
    EXPECT_EQ(buy["account_id"], "acc-1");
    EXPECT_EQ(events.back()["properties"]["item_cost"], 30.5);
}

}  // namespace

}  // namespace resident
