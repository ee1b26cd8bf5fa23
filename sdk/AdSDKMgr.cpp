/*
 * Forwards advertising calls to the adapter held in IAdSDK. With none set, the name is empty and
 * the requests are dropped, so neither onAdCallBack nor finish is ever called.
 */
#include "sdk/AdSDKMgr.h"

#include "host/log/Log.h"

namespace resident {

std::string AdSDKMgr::SDKName() const {
    return IAdSDK ? IAdSDK->SDKName() : std::string();
}

void AdSDKMgr::Initial(const SDKInfo& info, AdHandler onAdCallBack) {
    host::Log::Info("AdSDK Initial : " + SDKName());
    if (IAdSDK) IAdSDK->Initial(info, std::move(onAdCallBack));
}

void AdSDKMgr::StartAd(const std::string& type) {
    if (IAdSDK) IAdSDK->StartAd(type);
}

void AdSDKMgr::CheckAd(const std::string& type, CheckHandler finish) {
    if (IAdSDK) IAdSDK->CheckAd(type, std::move(finish));
}

}  // namespace resident
