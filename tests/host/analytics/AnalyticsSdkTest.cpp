/*
 * Tests the analytics SDK at both ends: the events it writes to a file in the data folder, and the
 * batches it posts to an HTTP receiver on the loopback address. Tracked events land in the file
 * first, and stepping the engine drives the sending. Tests without a receiver read the file back
 * through a store of their own. A restart is played by shutting down the fixture's engine and
 * building another on the same folder. The receiver's handler runs on a server thread, so what it
 * collects is shared under a mutex.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/analytics/AnalyticsSdk.h"
#include "host/app/Application.h"
#include "host/net/HttpClient.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

using host::analytics::AnalyticsEventStore;
using host::analytics::AnalyticsOptions;
using host::analytics::AnalyticsSdk;
using host::analytics::AutoTrackEvents;
using nlohmann::json;

// A loopback receiver that can be taken down and brought back on the same port.
class Receiver {
public:
    ~Receiver() { Stop(); }

    // Port 0 lets the system choose a free port; passing an earlier port brings the receiver back
    // at the same address. Events collected before a stop are kept.
    void Start(int port = 0) {
        server_ = std::make_unique<httplib::Server>();
        // One request per connection, so stopping never waits out an idle keep-alive.
        server_->set_keep_alive_max_count(1);
        // The events are stored before the answer goes out, so once the client has its answer they
        // show up in events().
        server_->Post("/sync", [this](const httplib::Request& request, httplib::Response& response) {
            auto body = json::parse(request.body);
            std::lock_guard lock(mutex_);
            appIds_.push_back(body.at("app_id").get<std::string>());
            for (auto& event : body.at("events")) events_.push_back(event);
            response.set_content("{\"code\":0}", "application/json");
        });
        if (port == 0)
            port_ = server_->bind_to_any_port("127.0.0.1");
        else
            ASSERT_TRUE(server_->bind_to_port("127.0.0.1", port));
        // Binding comes before the thread starts, so the port is already known when Start returns.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Stopping before the accept loop runs would leave it running for good.
        for (int i = 0; i < 5000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        // Lets the destructor follow an explicit Stop.
        if (!server_) return;
        server_->stop();
        // The thread uses server_, so it has to end before the server is destroyed.
        thread_.join();
        server_.reset();
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy made under the lock, since the server thread may be appending at the same
    // time.
    std::vector<json> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::string> appIds() const {
        std::lock_guard lock(mutex_);
        return appIds_;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    // Guards events_ and appIds_, which the server thread fills. It is mutable so that the const
    // getters can lock it.
    mutable std::mutex mutex_;
    std::vector<json> events_;
    std::vector<std::string> appIds_;
};

std::vector<std::string> Names(const std::vector<json>& events) {
    std::vector<std::string> names;
    // A record without an event name is listed by its type, as user_setOnce is.
    for (const auto& event : events) names.push_back(event.value("event", event.value("type", "")));
    return names;
}

class AnalyticsSdkTest : public host::test::EngineFixture {
protected:
    AnalyticsSdkTest() { ConfigureApplication(); }

    // A new engine, as a restarted process, is configured again.
    void ConfigureApplication() {
        host::ApplicationSettings settings;
        // Each engine of a test gets the same folder, which is how a restarted SDK finds the
        // identity and the events of the run before.
        settings.persistentDataPath = dataDir();
        host::Application::Configure(std::move(settings));
    }

    AnalyticsSdk& sdk() { return AnalyticsSdk::Default(); }
    std::filesystem::path folder() const { return dataDir() / "analytics"; }
    // Opens a separate store on the folder, so the result is what reached the disk and not what
    // the SDK holds in memory.
    std::vector<json> FileEvents() const { return AnalyticsEventStore(folder()).ReadAll(); }

    // Steps frames (a second of clock each, so retry pauses pass) until the
    // receiver holds `count` events; bounded, so a fault fails instead of hanging.
    bool PumpUntilReceived(const Receiver& receiver, std::size_t count) {
        for (int i = 0; i < 2000 && receiver.events().size() < count; ++i) {
            Step(1, 1.0);
            host::net::HttpClient::Current().Wait(5);
        }
        // A few more rounds: nothing may arrive twice.
        for (int i = 0; i < 20; ++i) {
            Step(1, 1.0);
            host::net::HttpClient::Current().Wait(5);
        }
        // Also true when more than count events arrived, so a caller has to compare the exact size
        // itself.
        return receiver.events().size() >= count;
    }
};

TEST_F(AnalyticsSdkTest, EventsOfARunAreInTheFileInOrderWithTheirProperties) {
    sdk().Initialize("app-1", "");
    sdk().EnableLog(false);
    std::string installId = sdk().GetDistinctId();
    EXPECT_EQ(installId.size(), 36u);

    sdk().UserSetOnce({{"ks_device_id", "DEV-1"}});
    sdk().SetSuperProperties({{"CHANNEL", "android_pt-1001"}});
    sdk().Track("ks_game_star", {{"game_star_duration", 1.5}, {"game_star_phase", "check_version_begin"}});
    // Identity calls affect the events tracked after them: ks_game_star has no account_id,
    // product_buy carries the new account and distinct id, and item_buy has no account again
    // because Logout came first.
    sdk().Login("player-9");
    sdk().SetDistinctId("publisher-id");
    sdk().Track("product_buy", {{"orderId", "A1"}, {"CHANNEL", "override"}});
    sdk().Logout();
    sdk().Track("item_buy");

    auto events = FileEvents();
    ASSERT_EQ(Names(events), (std::vector<std::string>{"user_setOnce", "ks_game_star", "product_buy", "item_buy"}));
    EXPECT_EQ(events[0]["properties"]["ks_device_id"], "DEV-1");
    EXPECT_EQ(events[0]["distinct_id"], installId);
    EXPECT_EQ(events[1]["properties"]["game_star_duration"], 1.5);
    EXPECT_EQ(events[1]["properties"]["game_star_phase"], "check_version_begin");
    EXPECT_EQ(events[1]["properties"]["CHANNEL"], "android_pt-1001");
    EXPECT_FALSE(events[1].contains("account_id"));
    EXPECT_EQ(events[2]["account_id"], "player-9");
    EXPECT_EQ(events[2]["distinct_id"], "publisher-id");
    EXPECT_EQ(events[2]["properties"]["CHANNEL"], "override") << "the event's own property wins";
    EXPECT_FALSE(events[3].contains("account_id"));

    // A set drops duplicates, so equal sizes mean that each event has an id of its own.
    std::set<std::string> ids;
    for (const auto& event : events) ids.insert(event["event_id"].get<std::string>());
    EXPECT_EQ(ids.size(), events.size());
}

TEST_F(AnalyticsSdkTest, IdentityAndInstallEventSurviveARestart) {
    sdk().Initialize("app-1", "");
    sdk().EnableAutoTrack(AutoTrackEvents::All);
    sdk().SetSuperProperties({{"CHANNEL", "c"}});
    sdk().Login("acc");
    std::string distinctId = sdk().GetDistinctId();
    // Stopping the engine writes app_end, so this has to come before the second engine reports its
    // start.
    ShutDown();

    host::Engine next(std::make_unique<host::ManualClock>());
    ConfigureApplication();
    auto& again = AnalyticsSdk::Of(next);
    again.Initialize("app-1", "");
    again.EnableAutoTrack(AutoTrackEvents::All);
    EXPECT_EQ(again.GetDistinctId(), distinctId);
    EXPECT_EQ(again.accountId(), "acc");
    EXPECT_EQ(again.superProperties()["CHANNEL"], "c");

    // The second engine is still running at this point, so the file holds just the app_end of the
    // first.
    auto events = AnalyticsEventStore(folder()).ReadAll();
    EXPECT_EQ(Names(events), (std::vector<std::string>{"app_install", "app_start", "app_end", "app_start"}))
        << "the install is reported once per install; the end is written when the engine stops";
}

TEST_F(AnalyticsSdkTest, SceneChangesAreTrackedOnceSwitchedOn) {
    engine().scenes().RegisterBuiltIn("login", [](host::Scene&) {});
    engine().scenes().RegisterBuiltIn("main", [](host::Scene&) {});
    engine().scenes().LoadScene("login");
    Step();
    // The login scene is loaded before tracking is on, so its load leaves no event. The change to
    // main then records the unload of login ahead of the load of main.
    sdk().Initialize("app-1", "");
    sdk().EnableAutoTrack(AutoTrackEvents::SceneLoad | AutoTrackEvents::SceneUnload);
    engine().scenes().LoadScene("main");
    Step(2);
    auto events = FileEvents();
    ASSERT_EQ(Names(events), (std::vector<std::string>{"scene_unload", "scene_load"}));
    EXPECT_EQ(events[0]["properties"]["scene_name"], "login");
    EXPECT_EQ(events[1]["properties"]["scene_name"], "main");
}

TEST_F(AnalyticsSdkTest, ReceiverDownThenUpGetsEveryEventOnce) {
    Receiver receiver;
    // Started once just to obtain a free port, then stopped so that connections to it are refused.
    receiver.Start();
    int port = receiver.port();
    receiver.Stop();

    AnalyticsOptions options;
    // With batches of 4 the ten events take several requests, so the order is checked across
    // batches too. The address gets a trailing slash, and the posts must still reach /sync.
    options.batchSize = 4;
    sdk().Initialize("app-7", receiver.url() + "/", options);
    const int total = 10;
    for (int i = 0; i < total; ++i) sdk().Track("e" + std::to_string(i), {{"n", i}});

    // Refused while down: the events wait in the file with the send position unchanged.
    for (int i = 0; i < 10; ++i) {
        Step(1, 0.5);
        host::net::HttpClient::Current().Wait(5);
    }
    // A position of 0 shows that the failed attempts marked no event as sent.
    EXPECT_EQ(sdk().store()->sentOffset(), 0u);
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "[Analytics] the receiver did not take the events"));

    receiver.Start(port);
    ASSERT_TRUE(PumpUntilReceived(receiver, total));
    auto received = receiver.events();
    // PumpUntilReceived lets extra events pass, so the exact size here is what catches a second
    // delivery.
    ASSERT_EQ(received.size(), static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        EXPECT_EQ(received[i]["event"], "e" + std::to_string(i));
        EXPECT_EQ(received[i]["properties"]["n"], i);
    }
    for (const auto& appId : receiver.appIds()) EXPECT_EQ(appId, "app-7");
}

TEST_F(AnalyticsSdkTest, AnUncaughtFailureLeavesACrashEventInTheFile) {
    // The fast style forks at this point, so the child inherits the fixture and writes into the
    // same data folder that the parent reads below. The threadsafe style would run the test again
    // from its start in a new process.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            sdk().Initialize("app-1", "");
            sdk().EnableLog(false);
            sdk().EnableAutoTrack(AutoTrackEvents::AppCrash);
            try {
                throw std::runtime_error("out of cheese");
            } catch (...) {
                // Terminating inside the handler keeps the exception current, so its message is
                // still there to be read for the reason property.
                std::terminate();
            }
        },
        "");
    // The dying run wrote the event; the next start finds it and sends it.
    auto events = FileEvents();
    // Just AppCrash was switched on, so no install or start event stands beside it.
    ASSERT_EQ(Names(events), std::vector<std::string>{"app_crash"});
    EXPECT_EQ(events[0]["properties"]["reason"], "out of cheese");
}

TEST_F(AnalyticsSdkTest, EventsLeftByARunWithoutReceiverGoOutAtTheNextStart) {
    sdk().Initialize("app-1", "");
    sdk().Track("first");
    sdk().Track("second");
    ShutDown();

    // A write cut short by a crash leaves half a line behind.
    { std::ofstream(folder() / AnalyticsEventStore::kEventsFile, std::ios::app) << R"({"type":"track","eve)"; }

    Receiver receiver;
    receiver.Start();
    // Step drives the fixture's engine, which is shut down by now, so the loop below runs this
    // engine's frames and waits on its own HttpClient.
    host::Engine next(std::make_unique<host::ManualClock>());
    next.uncapped = true;
    ConfigureApplication();
    auto& again = AnalyticsSdk::Of(next);
    again.Initialize("app-1", receiver.url());
    // Written after the half line in the same file, so it also shows that a broken line does not
    // swallow the event that follows.
    again.Track("third");
    for (int i = 0; i < 2000 && receiver.events().size() < 3; ++i) {
        next.RunFrame();
        host::net::HttpClient::Of(next).Wait(5);
    }
    // The exact list shows that the half line was skipped, that the old events go out before the
    // new one, and that none of them arrived twice up to this point.
    EXPECT_EQ(Names(receiver.events()), (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace

}  // namespace resident
