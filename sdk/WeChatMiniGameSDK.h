#pragma once

#include <string>

#include "sdk/WhatTheFuckSDKBase.h"

namespace resident {

// The mini-game runtime's utilities; its build supplies them, here every request is ignored.
class WeChatMiniGameSDK final : public WhatTheFuckSDKBase {
public:
    std::string SDKName() const override { return "WeChatMiniGameSDK"; }

protected:
    void OnNotify(const std::string&, Notify&) override {}
};

}  // namespace resident
