#pragma once

#include <string>

#include "host/scene/Component.h"
#include "sdk/IAdSDK.h"
#include "sdk/SDKRef.h"

namespace resident {

// The advertising manager: one advertising adapter; a later one replaces it.
class AdSDKMgr final : public host::Component, public resident::IAdSDK {
public:
    SDKRef<resident::IAdSDK> IAdSDK;

    void AddSDK(resident::IAdSDK* iAdSDK) { IAdSDK = SDKRef<resident::IAdSDK>(iAdSDK); }

    std::string SDKName() const override;
    void Initial(const SDKInfo& info, AdHandler onAdCallBack) override;
    void StartAd(const std::string& type) override;
    void CheckAd(const std::string& type, CheckHandler finish) override;
};

}  // namespace resident
