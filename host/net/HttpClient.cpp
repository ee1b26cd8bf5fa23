/*
 * Runs WebRequests on one libcurl multi handle, driven by a frame hook that calls Pump. A request
 * enters through Start and leaves through Stop, and running_ holds plain pointers to it in
 * between. Pump refills the byte budget, resumes paused transfers, lets libcurl work, finishes
 * completed requests and then sweeps the jobs. Get and Post are built on top: each job owns its
 * request, and SweepJobs retries it or reports its outcome.
 */
#include "host/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "host/net/WebRequest.h"

namespace resident::host::net {

// Keeps everything needed to build the request again, because a WebRequest is sent only once and
// each retry takes a new one.
struct HttpClient::Job {
    std::string url;
    std::string method;
    std::string body;
    HttpGetOptions options;
    GetCallback done;
    int attempt = 0;
    std::unique_ptr<WebRequest> request;
};

namespace {

CURLM* Multi(void* handle) {
    return static_cast<CURLM*>(handle);
}

void GlobalInit() {
    // The local static makes this run once per process, however many clients are created.
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialised;
}

// A status such as 404 counts as a response: it reaches the callback and is not retried.
bool GotResponse(const WebRequest& request) {
    return request.result() == WebRequestResult::Success || request.result() == WebRequestResult::ProtocolError;
}

}  // namespace

HttpClient::HttpClient(Engine& engine) : engine_(engine) {
    GlobalInit();
    multi_ = curl_multi_init();
    hook_ = engine_.AddFrameHook(FramePhase::EarlyUpdate, [this] { Pump(); });
}

HttpClient::~HttpClient() {
    // The hook goes first so that no frame can pump a dying client. Requests are detached before
    // jobs_ is cleared, because destroying a job's request would otherwise abort it and call back
    // into Stop. The multi handle is cleaned up last, once no easy handle is attached.
    engine_.RemoveFrameHook(hook_);
    for (WebRequest* request : running_) {
        curl_multi_remove_handle(Multi(multi_), request->easyHandle());
        request->Detach();
    }
    running_.clear();
    jobs_.clear();
    curl_multi_cleanup(Multi(multi_));
}

void HttpClient::Start(WebRequest& request) {
    running_.push_back(&request);
    curl_multi_add_handle(Multi(multi_), request.easyHandle());
}

void HttpClient::Stop(WebRequest& request) {
    auto it = std::find(running_.begin(), running_.end(), &request);
    // A request that has already left is ignored, so stopping twice does no harm.
    if (it == running_.end()) return;
    running_.erase(it);
    std::erase(paused_, &request);
    curl_multi_remove_handle(Multi(multi_), request.easyHandle());
}

bool HttpClient::AdmitBody(WebRequest& request, std::size_t bytes) {
    if (budgetLeft_ == 0) {
        if (std::find(paused_.begin(), paused_.end(), &request) == paused_.end()) paused_.push_back(&request);
        return false;
    }
    // A piece is taken whole even when it exceeds what is left: with 1000 bytes left, a piece of
    // 16384 is admitted and the budget drops to 0. Only the next piece is paused.
    budgetLeft_ -= std::min(bytes, budgetLeft_);
    return true;
}

void HttpClient::Pump() {
    budgetLeft_ = receiveBytesPerFrame;
    // Resuming hands a paused transfer its held piece at once, which may pause it again.
    for (WebRequest* request : std::exchange(paused_, {}))
        if (std::find(running_.begin(), running_.end(), request) != running_.end())
            curl_easy_pause(static_cast<CURL*>(request->easyHandle()), CURLPAUSE_CONT);
    if (!running_.empty()) {
        int stillRunning = 0;
        curl_multi_perform(Multi(multi_), &stillRunning);
        // Completion callbacks may start or dispose other requests, so the
        // finished transfers are collected before any of them is completed.
        std::vector<std::pair<CURL*, CURLcode>> finished;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &queued)) {
            // Handle and code are copied out because a libcurl message does not survive the
            // removal of its handle, which Stop does below.
            if (message->msg == CURLMSG_DONE) finished.emplace_back(message->easy_handle, message->data.result);
        }
        for (auto [easy, code] : finished) {
            auto it = std::find_if(running_.begin(), running_.end(),
                                   [easy = easy](WebRequest* r) { return r->easyHandle() == easy; });
            // The completion of an earlier entry may have stopped this one.
            if (it == running_.end()) continue;
            WebRequest* request = *it;
            Stop(*request);
            request->Finish(code);
        }
    }
    SweepJobs();
}

void HttpClient::Wait(int milliseconds) {
    // Without this, an idle client would sleep for the whole time with nothing to wait for.
    if (running_.empty()) return;
    curl_multi_poll(Multi(multi_), nullptr, 0, milliseconds, nullptr);
}

void HttpClient::Get(std::string url, HttpGetOptions options, GetCallback done) {
    auto job = std::make_unique<Job>();
    job->url = std::move(url);
    job->method = "GET";
    job->options = std::move(options);
    job->done = std::move(done);
    StartJob(*job);
    jobs_.push_back(std::move(job));
}

void HttpClient::Post(std::string url, std::string body, std::vector<std::pair<std::string, std::string>> headers) {
    auto job = std::make_unique<Job>();
    job->url = std::move(url);
    job->method = "POST";
    job->body = std::move(body);
    job->options.headers = std::move(headers);
    StartJob(*job);
    jobs_.push_back(std::move(job));
}

void HttpClient::StartJob(Job& job) {
    job.request = std::make_unique<WebRequest>(job.url, job.method);
    for (const auto& [name, value] : job.options.headers) job.request->SetRequestHeader(name, value);
    if (job.method == "POST") job.request->SetBody(job.body);
    job.request->timeout = job.options.timeout;
    job.request->connectTimeout = job.options.connectTimeout;
    job.request->SendWebRequest();
}

void HttpClient::SweepJobs() {
    std::vector<std::unique_ptr<Job>> finished;
    for (auto& job : jobs_) {
        if (!job->request->isDone()) continue;
        // With retries = 2, attempt goes 0, 1, 2, so up to three requests are sent before the
        // callback gets nullptr. A retry starts at once, without a delay.
        if (!GotResponse(*job->request) && job->attempt < job->options.retries) {
            ++job->attempt;
            StartJob(*job);
            continue;
        }
        finished.push_back(std::move(job));
    }
    // Moving a job into finished left a null entry in jobs_; dropping those here leaves the list
    // consistent before callbacks add to it.
    std::erase(jobs_, nullptr);
    // Callbacks run last: they may well start the next request.
    for (auto& job : finished) {
        if (!job->done) continue;
        const WebRequest& request = *job->request;
        if (!GotResponse(request)) {
            job->done(nullptr);
            continue;
        }
        // The response is a local, so the pointer given to the callback is valid only during the
        // call.
        HttpResponse response{request.responseCode(), request.statusMessage(), request.text(),
                              request.responseHeaders()};
        job->done(&response);
    }
}

}  // namespace resident::host::net
