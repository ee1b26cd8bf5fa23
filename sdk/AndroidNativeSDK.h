#pragma once

#include <string>

#include "sdk/WhatTheFuckSDKBase.h"

namespace resident {

// Small Android utilities requested by the game logic: "showToast".
class AndroidNativeSDK final : public WhatTheFuckSDKBase {
public:
    static void Register();
    std::string SDKName() const override { return "AndroidNativeSDK"; }
    // A short toast over the current activity; nothing without an activity.
    static void ShowAndroidToast(const std::string& msg);

protected:
    void OnNotify(const std::string& eventType, Notify& notify) override;
};

}  // namespace resident
