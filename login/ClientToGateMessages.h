#pragma once

#include <string>

namespace resident {

// The gate server's resource check, declared for the main logic, which sends
// the request and reads the answer; the resident layer sends neither.
struct ClientToGate_CheckResourceRequest {
    std::string url;
    std::string md5;
    std::string guid;
    std::string saveData;
};

struct ClientToGate_CheckResourceResponse {
    bool HasUpdate = false;
    std::string ResourceData;
};

}  // namespace resident
