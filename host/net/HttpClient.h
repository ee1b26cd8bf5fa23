#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/scene/Engine.h"
#include "host/text/IgnoreCase.h"

namespace resident::host::net {

class WebRequest;

// What a simple GET hands its callback when a response arrived.
struct HttpResponse {
    long statusCode = 0;
    std::string statusMessage;
    std::string text;
    IgnoreCaseMap<std::string> headers;

    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

struct HttpGetOptions {
    // Further attempts after one that got no response at all.
    int retries = 0;
    // Seconds; 0 means no limit.
    int timeout = 0;
    int connectTimeout = 0;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The engine's HTTP client: one libcurl multi handle per engine, pumped once
// per frame in the early update, so every transfer callback runs on the main
// thread. Connections to the same host are kept and reused across requests.
class HttpClient final : public EngineService {
public:
    explicit HttpClient(Engine& engine);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    static HttpClient& Of(Engine& engine) { return engine.Service<HttpClient>(); }
    static HttpClient& Current() { return Of(Engine::Current()); }

    // Moves every running transfer forward and completes the finished ones.
    void Pump();
    // Blocks up to `milliseconds` until a transfer has something to do. For
    // loops that have nothing else to run between frames (player idle, tools).
    void Wait(int milliseconds);

    // `done` receives the response, or nullptr when none arrived after the
    // retries (time-out, refused connection).
    using GetCallback = std::function<void(const HttpResponse*)>;
    void Get(std::string url, HttpGetOptions options, GetCallback done);
    // Fire-and-forget: the outcome is not reported.
    void Post(std::string url, std::string body, std::vector<std::pair<std::string, std::string>> headers);

    std::size_t runningCount() const { return running_.size(); }
    // Response body bytes received by every request of this engine so far,
    // what a run reports as fetched.
    std::uint64_t receivedBodyBytes() const { return receivedBodyBytes_; }

    // Body bytes the receivers take in one frame. A transfer past it is
    // paused until the next frame, so a burst over a fast link (loopback, a
    // LAN cache) is spread over frames instead of making one long frame.
    std::size_t receiveBytesPerFrame = 4u << 20;

private:
    friend class WebRequest;
    // Whether `request` may take `bytes` now; otherwise it is paused until the next Pump.
    bool AdmitBody(WebRequest& request, std::size_t bytes);
    struct Job;
    std::uint64_t receivedBodyBytes_ = 0;

    void Start(WebRequest& request);
    void Stop(WebRequest& request);
    void StartJob(Job& job);
    void SweepJobs();

    Engine& engine_;
    Engine::HookId hook_ = 0;
    void* multi_ = nullptr;
    std::vector<WebRequest*> running_;
    std::vector<WebRequest*> paused_;
    std::size_t budgetLeft_ = 0;
    std::vector<std::unique_ptr<Job>> jobs_;
};

}  // namespace resident::host::net
