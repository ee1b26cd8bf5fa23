/*
 * Sets the contract for statistics adapters: session, role, level and payment events go in as
 * calls that return nothing, and GetDistinctId alone hands back an identifier.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sdk/SDKInfo.h"

namespace resident {

class IStatisticSDK {
public:
    using WordHandler = std::function<void(const std::string&)>;

    virtual ~IStatisticSDK() = default;
    // None for the manager itself.
    virtual std::optional<std::string> StatisticSDKName() const = 0;
    // The outcome comes through the callback, as nothing is returned; the signature doesn't
    // promise when it runs.
    virtual void CheckSensitiveWord(const std::string& word, WordHandler callback) = 0;
    virtual void SetOtherInfo(const SDKInfo& info) = 0;
    virtual void Initial() = 0;
    // Failed logins can be reported too, with success set to false.
    virtual void Login(const SDKInfo& info, bool success) = 0;
    virtual void Logout() = 0;
    virtual void EnterGame(const SDKInfo& info) = 0;
    virtual void ExitGame(const SDKInfo& info) = 0;
    virtual void CreateRole(const SDKInfo& info) = 0;
    virtual void UploadRoleInfo(const SDKInfo& info) = 0;
    virtual void StartLevel(const SDKInfo& info) = 0;
    virtual void FinishLevel(const SDKInfo& info) = 0;
    virtual void FailLevel(const SDKInfo& info) = 0;
    // `param` may be none.
    virtual void Pay(const SDKInfo* param) = 0;
    // Carries properties along with the key, unlike OtherEvent, which has the key alone.
    virtual void EventTrack(const std::string& eventKey, const SDKEventProperties& info) = 0;
    virtual void OtherEvent(const std::string& key) = 0;
    virtual std::string GetDistinctId() = 0;
};

}  // namespace resident
