#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/analytics/AnalyticsSender.h"

namespace resident {

namespace host::net {
class WebRequest;
}

namespace host::analytics {

// Posts batches with the engine's HTTP client; any 2xx answer accepts them.
class HttpAnalyticsSender final : public AnalyticsSender {
public:
    static constexpr int kTimeoutSeconds = 30;

    HttpAnalyticsSender();
    ~HttpAnalyticsSender() override;
    void Send(const std::string& url, std::string body, Done done) override;

private:
    std::vector<std::unique_ptr<net::WebRequest>> requests_;
};

}  // namespace host::analytics

}  // namespace resident
