#pragma once

#include <string>

#include "host/scene/Component.h"
#include "sdk/IAdSDK.h"
#include "sdk/SDKRef.h"

// The advertising manager: one advertising adapter; a later one replaces it.
class AdSDKMgr final : public host::Component, public ::IAdSDK {
public:
    SDKRef<::IAdSDK> IAdSDK;

    void AddSDK(::IAdSDK* iAdSDK) { IAdSDK = SDKRef<::IAdSDK>(iAdSDK); }

    std::string SDKName() const override;
    void Initial(const SDKInfo& info, AdHandler onAdCallBack) override;
    void StartAd(const std::string& type) override;
    void CheckAd(const std::string& type, CheckHandler finish) override;
};
