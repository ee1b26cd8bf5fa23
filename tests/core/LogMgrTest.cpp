/*
 * Runs the startup milestone log end to end: a LogMgr started in the engine fixture posts JSON
 * records over HTTP to a loopback server and writes a matching line to the local log. Tests that
 * expect records create the server first, since its URL must be set before the frame that runs
 * Start, then log further milestones and step frames until enough bodies have arrived. The server
 * stores requests on its own threads, so its lists are shared under a mutex and handed out as
 * copies. The remaining cases check that a different channel posts nothing and that a dead address
 * leaves no warning or error.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/DeviceInfo.h"
#include "core/LogMgr.h"
#include "host/app/Application.h"
#include "host/app/SystemInfo.h"
#include "host/scene/SceneObject.h"
#include "registry/GameConfig.h"
#include "startup/GameMgr.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace resident {

namespace {

using host::LogLevel;

// A loopback log server that keeps every posted body.
class LogServer {
public:
    LogServer() {
        // The handler runs on the server's threads while the test reads. Both lists grow under one
        // lock, so equal positions in them belong to the same request.
        server_.Post("/api/LogMoss", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            bodies_.push_back(request.body);
            contentTypes_.push_back(request.get_header_value("Content-Type"));
            response.status = 200;
        });
        // One request per connection, so that stopping never waits on an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        // The bind happens before the thread starts, so port_ is final before another thread
        // exists and url() is valid as soon as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until stop(), hence the separate thread. The poll below lasts
        // about one second at most, 500 rounds of 2 ms.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Bounded: the listener is up within moments of the bind.
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~LogServer() {
        // stop() has to come first: it makes listen_after_bind() return, without which join()
        // would wait for good.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::vector<std::string> bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    std::vector<std::string> contentTypes() const {
        std::lock_guard lock(mutex_);
        return contentTypes_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_;
    std::vector<std::string> contentTypes_;
};

class LogMgrTest : public host::test::EngineFixture {
protected:
    // Packages an application folder on this channel and starts a LogMgr posting to `server`.
    LogMgr* StartOnChannel(const std::string& channel, const std::string& server) {
        auto app = dataDir() / "app";
        std::filesystem::create_directories(app / "Configs");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the application is configured with the folder.
        std::ofstream(app / "Configs/GamePackageSetting.json") << R"({"ChannelId": ")" << channel << R"("})";
        host::ApplicationSettings settings;
        settings.streamingAssetsPath = app;
        host::Application::Configure(std::move(settings));

        auto* mgr = host::SceneObject::Create("GameMgr")->AddComponent<LogMgr>();
        // The address must be set before Step() below, because Start already posts the first
        // record.
        mgr->MossLogServer = server;
        GameMgr::LogMgr = mgr;
        Step();  // Start: "LogMgr Initial"
        return mgr;
    }

    // The record of one milestone; posts travel on their own connections, so
    // they may arrive in any order.
    static nlohmann::ordered_json Record(const LogServer& server, const std::string& command) {
        for (const auto& body : server.bodies()) {
            auto json = nlohmann::ordered_json::parse(body);
            if (json["Command"] == command) return json;
        }
        // This failure does not end the test and the caller goes on with a null value, so callers
        // first wait until the expected number of bodies has arrived.
        ADD_FAILURE() << "no record for " << command;
        return {};
    }

    bool WaitForBodies(const LogServer& server, std::size_t count) {
        // The frames pass with a time step of 0.0, so waiting for the network does not add to the
        // times that milestones report.
        return host::test::RunFramesUntil([this] { Step(1, 0.0); }, [&] { return server.bodies().size() >= count; });
    }
};

TEST_F(LogMgrTest, RoleIdIsTheDeviceIdentifierEvenBeforeDeviceInfoStarted) {
    LogServer server;
    StartOnChannel("webgl-dev", server.url());
    ASSERT_TRUE(WaitForBodies(server, 1));
    const auto first = Record(server, "LogMgr Initial");
    EXPECT_NE(first["RoleId"], "");
    EXPECT_EQ(first["RoleId"], host::SystemInfo::deviceUniqueIdentifier());
}

TEST_F(LogMgrTest, PostsEachMilestoneAsAMossLogRecord) {
    LogServer server;
    // Set before the manager starts, since the record posted from Start must already carry it.
    DeviceInfo::_deviceId = "device-42";
    auto* mgr = StartOnChannel("webgl-dev", server.url());
    EXPECT_TRUE(mgr->LogToServer);
    // The 1.5 seconds come back in the second record as "1500ms" and as "1.500", seconds with
    // three decimals.
    Advance(1.5);
    LogMgr::LogTimeToLocalServer("SDK Initial Start");
    ASSERT_TRUE(WaitForBodies(server, 2));

    auto first = Record(server, "LogMgr Initial");
    // ordered_json keeps the members in the order of the text, so this comparison pins their order
    // as well as their names.
    std::vector<std::string> members;
    for (const auto& [key, value] : first.items()) members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"_id",          "Time",     "Server",       "RoleId",
                                                 "UserId",       "Command",  "CommandParam", "CommandParamMain",
                                                 "GainItemType", "ItemGain", "ItemCost",     "ItemCount",
                                                 "Atk",          "AtkMul",   "Def",          "DefMul",
                                                 "Hp",           "HpMul",    "Level",        "Stage"}));
    EXPECT_EQ(first["_id"], 0);
    EXPECT_EQ(first["Server"], "[Native]");
    EXPECT_EQ(first["RoleId"], "device-42");
    EXPECT_EQ(first["Command"], "LogMgr Initial");
    EXPECT_EQ(first["CommandParam"], "0ms");
    EXPECT_EQ(first["CommandParamMain"], "0.000");
    EXPECT_TRUE(first["Atk"].is_null());
    EXPECT_EQ(first["Level"], 0);
    std::string session = first["GainItemType"];
    EXPECT_TRUE(std::regex_match(session, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}")));
    EXPECT_EQ(GameMgr::SaveDate["gameSessionId"], session);
    std::string time = first["Time"];
    // The fraction is optional, has up to seven digits and may not end in zero: ".5" matches,
    // ".50" does not.
    EXPECT_TRUE(
        std::regex_match(time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{0,6}[1-9])?([+-]\d\d:\d\d|Z))")))
        << time;

    auto second = Record(server, "SDK Initial Start");
    EXPECT_EQ(second["Command"], "SDK Initial Start");
    EXPECT_EQ(second["CommandParam"], "1500ms");
    EXPECT_EQ(second["CommandParamMain"], "1.500");
    EXPECT_EQ(second["GainItemType"], session) << "one run, one identifier";
    // Comparing the whole list also checks that exactly two requests have been stored by now.
    EXPECT_EQ(server.contentTypes(), (std::vector<std::string>{"application/json", "application/json"}));

    EXPECT_TRUE(log().Contains(LogLevel::Info, "[Timer][NativeGame] 0.000 State(LogMgr Initial) time = 0ms"));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "[Timer][NativeGame] 1.500 State(SDK Initial Start) time = 1500ms"));
}

TEST_F(LogMgrTest, MilestonesMeasureFromThePreviousOneAndNullNamesAreEmpty) {
    LogServer server;
    StartOnChannel("webgl-dev", server.url());
    Advance(0.25);
    LogMgr::LogTimeToLocalServer(std::nullopt);
    Advance(0.5);
    LogMgr::LogTimeToLocalServer("ResMgr Initial Start");
    ASSERT_TRUE(WaitForBodies(server, 3));
    EXPECT_EQ(Record(server, "")["CommandParam"], "250ms");
    EXPECT_TRUE(log().Contains(LogLevel::Info, "[Timer][NativeGame] 0.250 State() time = 250ms"));
    // The first number runs on from the first milestone, 0.25 + 0.5 = 0.750, while the time counts
    // from the previous one, 500ms.
    EXPECT_TRUE(log().Contains(LogLevel::Info, "[Timer][NativeGame] 0.750 State(ResMgr Initial Start) time = 500ms"));
}

TEST_F(LogMgrTest, OtherChannelsOnlyWriteTheLocalLine) {
    LogServer server;
    // A working address is passed, so the missing posts come from the channel and not from an
    // unset server.
    auto* mgr = StartOnChannel("android_pt", server.url());
    EXPECT_FALSE(mgr->LogToServer);
    LogMgr::LogTimeToLocalServer("SDK Initial Finished");
    Step(5);
    EXPECT_TRUE(server.bodies().empty());
    EXPECT_FALSE(GameMgr::SaveDate->contains("gameSessionId"));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "State(SDK Initial Finished)"));
}

TEST_F(LogMgrTest, AnUnreachableServerChangesNothing) {
    int freePort = 0;
    {
        httplib::Server probe;
        // The probe finds a free port and releases it at the end of the scope, so nothing is
        // listening there when the manager posts.
        freePort = probe.bind_to_any_port("127.0.0.1");
    }
    StartOnChannel("webgl-dev", "http://127.0.0.1:" + std::to_string(freePort));
    // Drops the lines of the startup, so the counts below cover what follows; the twenty frames
    // give a failed post time to show up.
    log().Clear();
    LogMgr::LogTimeToLocalServer("GameMgr Main Start");
    Step(20);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
    EXPECT_EQ(log().Count(LogLevel::Warning), 0);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "State(GameMgr Main Start)"));
}

}  // namespace

}  // namespace resident
