#pragma once

#include <string>

#include "host/scene/Component.h"
#include "sdk/IPaySDK.h"

namespace resident {

// The payment placeholder of development builds: accepts everything, does nothing.
class EditorPaySDK final : public host::Component, public IPaySDK {
public:
    std::string SDKName() const override { return "develop"; }
    void Initial(PayHandler) override {}
    void StartPay(const std::string&) override {}
};

}  // namespace resident
