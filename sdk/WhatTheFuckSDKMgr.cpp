/*
 * Starts the added SDKs one after another, skipping null references and logging each name before
 * its Initial runs.
 */
#include "sdk/WhatTheFuckSDKMgr.h"

#include "host/log/Log.h"

namespace resident {

void WhatTheFuckSDKMgr::Initial() {
    host::Log::Warning("[WTFSDK] Start Initial");
    for (const auto& sdk : Bullshits) {
        if (!sdk) continue;
        host::Log::Warning("[WTFSDK] Start Initial : " + sdk->SDKName());
        sdk->Initial();
    }
}

}  // namespace resident
