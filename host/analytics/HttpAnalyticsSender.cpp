/*
 * Posts each batch as JSON and reports through the callback whether it was accepted, keeping every
 * request alive until a later Send finds it done.
 */
#include "host/analytics/HttpAnalyticsSender.h"

#include <algorithm>

#include "host/net/WebRequest.h"

namespace resident::host::analytics {

HttpAnalyticsSender::HttpAnalyticsSender() = default;
HttpAnalyticsSender::~HttpAnalyticsSender() = default;

void HttpAnalyticsSender::Send(const std::string& url, std::string body, Done done) {
    // Finished requests are dropped here rather than inside their own completion.
    std::erase_if(requests_, [](const auto& request) { return request->isDone(); });
    auto request = net::WebRequest::Post(url, std::move(body));
    request->SetRequestHeader("Content-Type", "application/json");
    request->timeout = kTimeoutSeconds;
    // The completion needs the request after ownership has moved into requests_. The pointer stays
    // valid when the vector grows, since only the unique_ptr moves, not the request.
    net::WebRequest* raw = request.get();
    requests_.push_back(std::move(request));
    raw->SendWebRequest().OnCompleted([raw, done = std::move(done)](AsyncOperation&) {
        bool accepted =
            raw->result() == net::WebRequestResult::Success && raw->responseCode() >= 200 && raw->responseCode() < 300;
        if (done) done(accepted);
    });
}

}  // namespace resident::host::analytics
