#pragma once

#include <string>

#include "host/scene/Component.h"
#include "sdk/IPaySDK.h"

namespace resident {

// The publisher's in-game payment. The order is six fields joined by "|":
// payType | price | productName | productId | extra | gameUserInfoJson, the
// price in whole currency units.
class QuillonAppSDK_Pay final : public host::Component, public IPaySDK {
public:
    PayHandler OnPayCallBack;

    std::string SDKName() const override { return "QuillonAppSDK"; }
    void Initial(PayHandler onPayCallBack) override;
    // Throws host::ArgumentError for an order that is not six fields or whose
    // price is not a whole number the publisher can take in cents.
    void StartPay(const std::string& param) override;

private:
    void OnPayAnswer(const std::string& message);
};

}  // namespace resident
