#pragma once

#include <functional>
#include <string>

namespace resident::host::analytics {

// Carries one batch of events to the receiver. `done` runs on the main thread
// with true only when the receiver accepted the batch.
class AnalyticsSender {
public:
    using Done = std::function<void(bool accepted)>;
    virtual ~AnalyticsSender() = default;
    virtual void Send(const std::string& url, std::string body, Done done) = 0;
};

}  // namespace resident::host::analytics
