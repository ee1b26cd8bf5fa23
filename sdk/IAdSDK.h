#pragma once

#include <functional>
#include <string>

#include "sdk/AdCallBackData.h"
#include "sdk/SDKInfo.h"

namespace resident {

class IAdSDK {
public:
    using AdHandler = std::function<void(const AdCallBackData&)>;
    // Receives a ticket, or the empty text when no advert may be shown now.
    using CheckHandler = std::function<void(const std::string&)>;

    virtual ~IAdSDK() = default;
    virtual std::string SDKName() const = 0;
    virtual void Initial(const SDKInfo& info, AdHandler onAdCallBack) = 0;
    virtual void StartAd(const std::string& type) = 0;
    virtual void CheckAd(const std::string& type, CheckHandler finish) = 0;
};

}  // namespace resident
