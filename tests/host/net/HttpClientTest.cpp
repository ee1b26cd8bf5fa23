/*
 * Checks the engine's HTTP client against a local test server: what the callback receives, which
 * failures are retried, and how posts end without a report. Each test starts a request and then
 * steps frames until the callback has run or the client's running count is back to zero. Faults
 * are set on the server before the request starts.
 */
#include "host/net/HttpClient.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace resident::host::net {
namespace {

using test::HttpFault;

class HttpClientTest : public test::EngineFixture {
protected:
    HttpClient& client() { return HttpClient::Of(engine()); }
    bool RunUntil(const std::function<bool()>& done) {
        return test::RunFramesUntil([this] { Step(); }, done);
    }
    // Runs before the fixture's members are destroyed, so the engine shuts down while the server
    // still exists.
    void TearDown() override { ShutDown(); }
    test::TestHttpServer server;
};

TEST_F(HttpClientTest, GetHandsTheResponseToTheCallback) {
    server.AddFile("/list.json", R"({"a":1})");
    std::optional<HttpResponse> got;
    bool called = false;
    client().Get(server.url("/list.json"), {.retries = 1, .timeout = 8, .connectTimeout = 8},
                 [&](const HttpResponse* response) {
                     called = true;
                     // Copied, so the checks below do not depend on the response outliving the
                     // callback.
                     if (response) got = *response;
                 });
    ASSERT_TRUE(RunUntil([&] { return called; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->statusCode, 200);
    EXPECT_EQ(got->statusMessage, "OK");
    EXPECT_EQ(got->text, R"({"a":1})");
}

TEST_F(HttpClientTest, ErrorStatusIsAResponseAndIsNotRetried) {
    server.AddFile("/list.json", "{}");
    server.SetFault(HttpFault::ServerError);
    // Zero means the callback has not run yet; -1 would mean it ran without a response.
    long status = 0;
    client().Get(server.url("/list.json"), {.retries = 1},
                 [&](const HttpResponse* response) { status = response ? response->statusCode : -1; });
    ASSERT_TRUE(RunUntil([&] { return status != 0; }));
    EXPECT_EQ(status, 503);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(HttpClientTest, NoResponseIsRetriedThenReportedAsNone) {
    server.AddFile("/list.json", std::string(100'000, 'x'));
    server.SetFault(HttpFault::DropMidBody);
    int calls = 0;
    // A non-null start value that is never dereferenced: only a callback that passes nullptr can
    // make the last check hold.
    const HttpResponse* last = reinterpret_cast<const HttpResponse*>(1);
    client().Get(server.url("/list.json"), {.retries = 1}, [&](const HttpResponse* response) {
        ++calls;
        last = response;
    });
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
    // Extra frames give a second, unwanted callback the chance to show up before the count is
    // checked.
    Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last, nullptr);
    // The first attempt and its one retry.
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(HttpClientTest, RetryAfterADroppedConnectionCanSucceed) {
    server.AddFile("/list.json", std::string(100'000, 'y'));
    // The fault is limited to one request, so the retry meets a working server.
    server.SetFault(HttpFault::DropMidBody, 1);
    std::optional<long> status;
    client().Get(server.url("/list.json"), {.retries = 1},
                 [&](const HttpResponse* response) { status = response ? response->statusCode : -1; });
    ASSERT_TRUE(RunUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, 200);
}

TEST_F(HttpClientTest, PostSendsBodyAndHeadersWithoutReporting) {
    client().Post(server.url("/api/LogMoss"), R"({"Command":"x"})", {{"Content-Type", "application/json"}});
    // A post has no callback, so its end is read from both sides: the server has recorded it and
    // the client has nothing running.
    ASSERT_TRUE(RunUntil([&] { return server.requestCount() == 1 && client().runningCount() == 0; }));
    auto recorded = server.requests();
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].path, "/api/LogMoss");
    EXPECT_EQ(recorded[0].contentType, "application/json");
    EXPECT_EQ(recorded[0].body, R"({"Command":"x"})");
}

TEST_F(HttpClientTest, PostToAnUnreachableServerChangesNothing) {
    client().Post("http://127.0.0.1:1/api/LogMoss", "{}", {});
    ASSERT_TRUE(RunUntil([&] { return client().runningCount() == 0; }));
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace resident::host::net
