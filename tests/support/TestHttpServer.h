#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
class DataSink;
struct Request;
struct Response;
}  // namespace httplib

namespace resident::host::test {

// Ways the server misbehaves on purpose when asked to.
enum class HttpFault {
    None,
    IgnoreRange,     // 200 with the whole file whatever the Range asked
    Status416,       // 416 to every request
    ShortRange,      // 206 with only the first half of the range asked for
    WrongStart,      // 206 whose Content-Range starts one byte late
    WrongTotal,      // 206 whose Content-Range total is one byte too large
    StarTotal,       // 206 whose Content-Range total is "*"
    GzipRange,       // 206 with the right range, gzip-compressed and labelled so
    GzipWhole,       // 200 with the whole file gzip-compressed and labelled so
    GzipLabelWhole,  // 200 with the plain file labelled "Content-Encoding: gzip"
    CutShort,        // chunked body one byte shorter than declared, ended cleanly
    OneByteLong,     // chunked body one byte longer than declared, ended cleanly
    LongBody,        // 206 whose Content-Length (and body) is one byte too long
    DropMidBody,     // closes the connection after half of the body
    ServerError,     // 503
    Stall,           // sends the headers, then nothing until `stallSeconds` passed
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string range;
    std::string acceptEncoding;
    std::string contentType;
    std::string body;
    int remotePort = 0;
};

// A loopback HTTP server on its own thread, on an ephemeral port of
// 127.0.0.1, serving files held in memory with correct byte ranges unless a
// fault is set. It counts requests, connections and body bytes so tests can
// assert what went over the wire. Stops and joins when destroyed; every wait
// inside it is bounded.
class TestHttpServer {
public:
    explicit TestHttpServer(int threads = 8);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (path starts with '/').
    std::string url(std::string_view path) const;

    void AddFile(const std::string& path, std::string content);
    // Answers `path` with `status` and the file's content as it is, ranges or not.
    void SetStatus(const std::string& path, int status);

    // Applies `fault` to the next `times` file requests (negative: to all).
    void SetFault(HttpFault fault, int times = -1);
    // One fault per file request in turn, then none.
    void SetFaults(std::vector<HttpFault> faults);
    double stallSeconds = 3;

    // Holds every body write once `bytes` body bytes have gone out in total,
    // until Resume() (or 20 seconds). WaitUntilPaused polls for the hold.
    void PauseAfterBytes(std::uint64_t bytes);
    // The same for the bodies of one path, counting that path's bytes only;
    // every other body goes on.
    void PauseAfterBytes(std::uint64_t bytes, const std::string& path);
    bool WaitUntilPaused(double timeoutSeconds);
    bool isPaused() const;
    void Resume();

    int requestCount() const;
    // Distinct client connections seen (by remote port).
    int connectionCount() const;
    std::uint64_t bytesSent() const { return bytesSent_.load(); }
    // Body bytes sent for one path ("/a/b.bin") since the last ResetCounters.
    std::uint64_t bytesSentFor(const std::string& path) const;
    std::vector<RecordedRequest> requests() const;
    void ResetCounters();

private:
    void HandleGet(const httplib::Request& request, httplib::Response& response);
    void Record(const httplib::Request& request);
    HttpFault TakeFault();
    void ServeBody(httplib::Response& response, std::shared_ptr<const std::string> body, long status, HttpFault fault,
                   const std::string& path);
    bool Send(const std::string& data, std::size_t offset, std::size_t length, httplib::DataSink& sink,
              const std::string& path);
    bool Sleep(double seconds);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const std::string>> files_;
    std::map<std::string, int> statuses_;
    HttpFault fault_ = HttpFault::None;
    int faultTimes_ = 0;
    std::vector<HttpFault> faultSequence_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, std::uint64_t> bytesByPath_;
    std::atomic<std::uint64_t> bytesSent_{0};
    std::atomic<bool> stopping_{false};

    std::condition_variable pauseChanged_;
    std::uint64_t pauseAfter_ = UINT64_MAX;
    std::string pausePath_;
    bool paused_ = false;
};

// Runs `frame` (one engine frame) until `done` holds or `seconds` of real time
// have passed, letting the current engine's HttpClient wait for network
// activity between frames. Returns whether `done` held.
bool RunFramesUntil(const std::function<void()>& frame, const std::function<bool()>& done, double seconds = 5);

}  // namespace resident::host::test
