#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

class DeviceInfo;

// The captured record and the identifier, kept by the running engine.
struct DeviceInfoState final : host::EngineService {
    explicit DeviceInfoState(host::Engine&);
    ~DeviceInfoState() override;
    std::optional<std::string> _deviceId;
    std::unique_ptr<DeviceInfo> _deviceInfo;
};

// Where the client runs: the device's model, name, operating system and
// identifiers. The record is captured by Initial during the platform-service start.
class DeviceInfo {
public:
    std::optional<std::string> deviceModel;
    std::optional<std::string> deviceName;
    std::optional<std::string> operatingSystem;

    // None until first asked for or set; a value set by other code (even an empty one) stays.
    static inline host::ServiceSlot<DeviceInfoState, &DeviceInfoState::_deviceId> _deviceId;

    static void Initial();

    static std::string DeviceId();
    static std::string DeviceModel();
    static std::string DeviceName();
    static std::string OperationSystem();
    // "ios", "android" or "dev".
    static std::string SystemType();
    // "" on the iPhone player, none elsewhere.
    static std::optional<std::string> IDFA();
    static std::string IMEI() { return ""; }
    // Android only (none elsewhere); "" when the Java side fails.
    static std::optional<std::string> OAID();
    static std::optional<std::string> AndroidID();
    static std::string ATTrackingManagerAuthorizationStatus() { return "Authorized"; }

private:
    static std::optional<std::string> AskAndroidHelper(const char* method);
    static inline host::ServiceSlot<DeviceInfoState, &DeviceInfoState::_deviceInfo> _deviceInfo;
};

}  // namespace resident
