#pragma once

#include <string>

#include "host/android/JavaObject.h"
#include "sdk/WhatTheFuckSDKBase.h"

namespace resident {

// Joins a QQ group on request ("join" with the group's "key"); every failure
// goes back to the game logic as "SDK_Error".
class QQGroupSDK final : public WhatTheFuckSDKBase {
public:
    static void Register();

    // The Android helper object, null when it could not be created.
    host::android::JavaObject qqHelper;

    std::string SDKName() const override { return "QQGroupSDK"; }
    void Initial() override;
    void JoinQQGroup(const std::string& key);

protected:
    void OnNotify(const std::string& eventType, Notify& notify) override;

private:
    void ReportFailure(const std::string& message);
};

}  // namespace resident
