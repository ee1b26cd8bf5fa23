/*
 * Keeps a list of payment adapters and passes payments to one of them. The optional current name
 * picks the adapter, and without a usable name the first in the list serves. Start-up reaches the
 * whole list, whereas SDKName and StartPay reach only the picked adapter.
 */
#include "sdk/PaySDKMgr.h"

#include "host/log/Log.h"

namespace resident {

IPaySDK* PaySDKMgr::Named(const std::string& name) const {
    for (const auto& sdk : All)
        if (sdk && sdk->SDKName() == name) return sdk.get();
    return nullptr;
}

IPaySDK* PaySDKMgr::IPaySdk() const {
    if (All.empty()) return nullptr;
    IPaySDK* first = All.front().get();
    if (!currentSDKName_ || currentSDKName_->empty()) return first;
    if (IPaySDK* named = Named(*currentSDKName_)) return named;
    host::Log::Error("[PaySDKMgr] 没有找到SDK(" + *currentSDKName_ + ")，切换到" + (first ? first->SDKName() : ""));
    return first;
}

void PaySDKMgr::SetSDKName(const std::string& sdkName) {
    if (Named(sdkName)) {
        currentSDKName_ = sdkName;
        return;
    }
    // Cleared before the lookup, so IPaySdk() goes straight to the first adapter and does not log
    // an error of its own about the old name.
    currentSDKName_.reset();
    IPaySDK* chosen = IPaySdk();
    host::Log::Error("[PaySDKMgr] 没有找到SDK(" + sdkName +
                     ")，切换到默认支付SDK : " + (chosen ? chosen->SDKName() : ""));
}

void PaySDKMgr::AddSDK(IPaySDK* iPaySDK) {
    // A null comes from an adapter type that could not be created, and it is dropped here.
    if (iPaySDK) All.emplace_back(iPaySDK);
}

std::string PaySDKMgr::SDKName() const {
    IPaySDK* sdk = IPaySdk();
    return sdk ? sdk->SDKName() : std::string();
}

void PaySDKMgr::Initial(PayHandler onPayCallBack) {
    host::Log::Info("Payment SDK Initial : " + SDKName());
    for (const auto& sdk : All)
        if (sdk) sdk->Initial(onPayCallBack);
}

void PaySDKMgr::StartPay(const std::string& param) {
    if (IPaySDK* sdk = IPaySdk()) sdk->StartPay(param);
}

}  // namespace resident
