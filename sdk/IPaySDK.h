#pragma once

#include <functional>
#include <string>

#include "sdk/PayCallBackData.h"

namespace resident {

class IPaySDK {
public:
    using PayHandler = std::function<void(const PayCallBackData&)>;

    virtual ~IPaySDK() = default;
    virtual std::string SDKName() const = 0;
    virtual void Initial(PayHandler onPayCallBack) = 0;
    // The order as one text whose layout the adapter defines.
    virtual void StartPay(const std::string& param) = 0;
};

}  // namespace resident
