#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/scene/Component.h"
#include "sdk/IPaySDK.h"
#include "sdk/SDKRef.h"

namespace resident {

// The payment manager: forwards to the chosen payment adapter, falling back
// to the first one (with an error line) when the chosen name matches none.
class PaySDKMgr final : public host::Component, public IPaySDK {
public:
    std::vector<SDKRef<IPaySDK>> All;

    IPaySDK* IPaySdk() const;
    const std::optional<std::string>& CurrentSDKName() const { return currentSDKName_; }
    void SetSDKName(const std::string& sdkName);
    void AddSDK(IPaySDK* iPaySDK);

    std::string SDKName() const override;
    void Initial(PayHandler onPayCallBack) override;
    void StartPay(const std::string& param) override;

private:
    IPaySDK* Named(const std::string& name) const;
    std::optional<std::string> currentSDKName_;
};

}  // namespace resident
