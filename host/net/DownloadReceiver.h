#pragma once

#include <cstdint>

namespace resident::host::net {

// Takes a response body piece by piece as it arrives, on the main thread.
// The request's status and headers are already known at the first call.
class DownloadReceiver {
public:
    virtual ~DownloadReceiver() = default;
    // Returning false aborts the transfer; the request then ends with
    // WebRequestResult::DataProcessingError.
    virtual bool ReceiveData(const std::uint8_t* data, int length) = 0;
};

}  // namespace resident::host::net
