/*
 * Checks single web requests from start to finish: streaming to a receiver, failure kinds,
 * timeouts, connection reuse, aborting and file URLs. Each test configures a request, sends it and
 * steps frames through Run until it is done, then compares the outcome with what the receiver and
 * the server recorded. Receiver, headers, buffer size and timeout are set before SendWebRequest.
 */
#include "host/net/WebRequest.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/net/DownloadReceiver.h"
#include "host/net/HttpClient.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace resident::host::net {
namespace {

using test::HttpFault;

// Builds content in which a lost, repeated or shifted piece shows up. i * 131 alone would repeat
// every 256 bytes; i / 977 moves the sequence on as it grows. At index 977 the sum is 127987 + 1,
// whose low byte is 244, where the plain product would give 243.
std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return s;
}

// Records what the request looked like at the moment each piece arrived.
class RecordingReceiver : public DownloadReceiver {
public:
    // Keeps a reference to the caller's pointer, not a copy of it, so that pointer variable must
    // outlive the receiver.
    explicit RecordingReceiver(const WebRequest*& request) : request_(request) {}
    bool ReceiveData(const std::uint8_t* data, int length) override {
        if (calls++ == 0) {
            statusAtFirstPiece = request_->responseCode();
            contentRangeAtFirstPiece = request_->GetResponseHeader("content-range");
        }
        body.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        // False refuses the data. The piece is added before the test, so refuseAfter = 0 refuses
        // the first non-empty piece after recording it, and a negative value accepts everything.
        return refuseAfter < 0 || static_cast<int>(body.size()) <= refuseAfter;
    }
    int calls = 0;
    long statusAtFirstPiece = 0;
    std::string contentRangeAtFirstPiece;
    std::string body;
    int refuseAfter = -1;

private:
    const WebRequest*& request_;
};

class WebRequestTest : public test::EngineFixture {
protected:
    bool Run(WebRequest& request, double seconds = 5) {
        return test::RunFramesUntil([this] { Step(); }, [&] { return request.isDone(); }, seconds);
    }
    test::TestHttpServer server;
    const std::string file = Pattern(300'000);
    void SetUp() override { server.AddFile("/f.bin", file); }
    // The client's kept connections close with the engine, so the server stops at once.
    void TearDown() override { ShutDown(); }
};

TEST_F(WebRequestTest, StreamsRangeWithStatusAndHeadersKnownBeforeTheFirstPiece) {
    auto request = WebRequest::Get(server.url("/f.bin"));
    const WebRequest* seen = request.get();
    RecordingReceiver receiver(seen);
    request->SetReceiver(&receiver);
    request->SetRequestHeader("Accept-Encoding", "identity");
    request->SetRequestHeader("Range", "bytes=1000-250999");
    // A buffer of 65536 bytes cannot hold the 250000 requested at once, which is why more than one
    // call is expected below.
    request->receiveBufferSize = 65536;
    request->SendWebRequest();
    ASSERT_TRUE(Run(*request));

    EXPECT_EQ(request->result(), WebRequestResult::Success);
    EXPECT_EQ(request->responseCode(), 206);
    EXPECT_EQ(receiver.statusAtFirstPiece, 206);
    EXPECT_EQ(receiver.contentRangeAtFirstPiece, "bytes 1000-250999/300000");
    EXPECT_GT(receiver.calls, 1);
    // Both ends of an HTTP byte range are included: 250999 - 1000 + 1 = 250000 bytes.
    EXPECT_EQ(receiver.body, file.substr(1000, 250000));
    // With a receiver set, the body goes there and is not kept as text.
    EXPECT_TRUE(request->text().empty());
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].range, "bytes=1000-250999");
    EXPECT_EQ(recorded[0].acceptEncoding, "identity");
}

TEST_F(WebRequestTest, ReceiverRefusingDataAbortsTheTransfer) {
    auto request = WebRequest::Get(server.url("/f.bin"));
    const WebRequest* seen = request.get();
    RecordingReceiver receiver(seen);
    receiver.refuseAfter = 0;
    request->SetReceiver(&receiver);
    request->SendWebRequest();
    ASSERT_TRUE(Run(*request));
    EXPECT_EQ(request->result(), WebRequestResult::DataProcessingError);
    // Nothing more is delivered after the refusal.
    EXPECT_EQ(receiver.calls, 1);
}

TEST_F(WebRequestTest, FailuresAreReportedByKind) {
    struct Case {
        HttpFault fault;
        WebRequestResult result;
        long code;
    };
    // A transfer dropped in mid-body still shows 200, because the status arrived before the
    // connection broke. The code alone therefore does not prove success; the result does.
    for (Case c : {Case{HttpFault::ServerError, WebRequestResult::ProtocolError, 503},
                   Case{HttpFault::DropMidBody, WebRequestResult::ConnectionError, 200}}) {
        // The fault covers one request, so it is used up before the next case and before the
        // request for a missing file.
        server.SetFault(c.fault, 1);
        auto request = WebRequest::Get(server.url("/f.bin"));
        request->SendWebRequest();
        ASSERT_TRUE(Run(*request));
        EXPECT_EQ(request->result(), c.result) << static_cast<int>(c.fault);
        EXPECT_EQ(request->responseCode(), c.code) << static_cast<int>(c.fault);
    }
    auto missing = WebRequest::Get(server.url("/missing"));
    missing->SendWebRequest();
    ASSERT_TRUE(Run(*missing));
    EXPECT_EQ(missing->result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(missing->responseCode(), 404);
}

TEST_F(WebRequestTest, StallPastTheTimeoutEndsAsConnectionError) {
    // The server stalls for 4 seconds, the request gives up after 1 and the test waits at most
    // 3.5, so the stall cannot end by itself in time.
    server.stallSeconds = 4;
    server.SetFault(HttpFault::Stall, 1);
    auto request = WebRequest::Get(server.url("/f.bin"));
    request->timeout = 1;
    request->SendWebRequest();
    ASSERT_TRUE(Run(*request, 3.5));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
}

TEST_F(WebRequestTest, ConnectionsAreReusedForTheSameHost) {
    // The requests run one after another, each done before the next begins, so a single connection
    // can carry all four.
    for (int i = 0; i < 4; ++i) {
        auto request = WebRequest::Get(server.url("/f.bin"));
        request->SendWebRequest();
        ASSERT_TRUE(Run(*request));
        ASSERT_EQ(request->text(), file);
    }
    EXPECT_EQ(server.requestCount(), 4);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(WebRequestTest, AbortAndDisposeStopARunningTransfer) {
    // Holds the server back before any body data, so the request is under way while the receiver
    // has seen nothing.
    server.PauseAfterBytes(0);
    auto request = WebRequest::Get(server.url("/f.bin"));
    const WebRequest* seen = request.get();
    RecordingReceiver receiver(seen);
    request->SetReceiver(&receiver);
    request->SendWebRequest();
    ASSERT_TRUE(test::RunFramesUntil([this] { Step(); }, [&] { return server.isPaused(); }));
    request->Abort();
    // The abort takes effect at once, without another frame.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    // The request is destroyed while the server is still paused. Resuming and stepping afterwards
    // shows that late data no longer reaches the receiver and that no transfer is left running.
    request.reset();
    server.Resume();
    Step(3);
    EXPECT_EQ(receiver.calls, 0);
    EXPECT_EQ(HttpClient::Current().runningCount(), 0u);
}

TEST_F(WebRequestTest, FileUrlsReportStatus200) {
    auto path = dataDir() / "local.bin";
    std::ofstream(path, std::ios::binary) << "local content";
    auto request = WebRequest::Get("file://" + path.string());
    EXPECT_FALSE(request->isHttp());
    request->SendWebRequest();
    ASSERT_TRUE(Run(*request));
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    // No HTTP exchange takes place for a file, yet a successful read carries the code 200.
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "local content");

    auto missing = WebRequest::Get("file://" + (dataDir() / "none.bin").string());
    missing->SendWebRequest();
    ASSERT_TRUE(Run(*missing));
    // A missing file counts as a connection error, unlike a missing HTTP resource, which is a
    // protocol error with code 404.
    EXPECT_EQ(missing->result(), WebRequestResult::ConnectionError);
    EXPECT_NE(missing->responseCode(), 200);
}

}  // namespace
}  // namespace resident::host::net
