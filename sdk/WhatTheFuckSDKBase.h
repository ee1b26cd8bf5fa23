#pragma once

#include <string>
#include <string_view>

#include "core/Notify.h"
#include "host/scene/Component.h"
#include "sdk/IWhatTheFuckSDK.h"

namespace resident {

// Base of the utility SDKs: each observes the notification key of its own
// name and handles the request the payload's "event" entry names.
class WhatTheFuckSDKBase : public host::Component, public IWhatTheFuckSDK {
public:
    std::string SDKName() const override = 0;
    void Initial() override;

    // The payload's text under `key`, or `defaultValue` when there is none.
    static std::string GetOrDefault(const Notify& notify, std::string_view key, std::string_view defaultValue);
    static NotifyValue GetOrDefaultObj(const Notify& notify, std::string_view key, NotifyValue defaultValue);

protected:
    virtual void OnNotify(const std::string& eventType, Notify& notify) = 0;
};

}  // namespace resident
