#pragma once

#include <string>
#include <vector>

#include "host/scene/Component.h"
#include "sdk/IWhatTheFuckSDK.h"
#include "sdk/SDKRef.h"

namespace resident {

// The utility-SDK manager: starts every utility SDK in registration order.
class WhatTheFuckSDKMgr final : public host::Component, public IWhatTheFuckSDK {
public:
    std::vector<SDKRef<IWhatTheFuckSDK>> Bullshits;

    void AddSDK(IWhatTheFuckSDK* duiduidui) {
        if (duiduidui) Bullshits.emplace_back(duiduidui);
    }

    std::string SDKName() const override { return ""; }
    // No guard: an adapter that throws stops the loop and reaches the caller.
    void Initial() override;
};

}  // namespace resident
