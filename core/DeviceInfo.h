#pragma once

#include <memory>
#include <optional>
#include <string>

namespace resident {

// Where the client runs: the device's model, name, operating system and
// identifiers. The record is captured by Initial during the platform-service start.
class DeviceInfo {
public:
    std::optional<std::string> deviceModel;
    std::optional<std::string> deviceName;
    std::optional<std::string> operatingSystem;

    // None until first asked for or set; a value set by other code (even an empty one) stays.
    static inline std::optional<std::string> _deviceId;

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

    // Forgets the captured record and the identifier (a new process, for tests).
    static void Reset();

private:
    static std::optional<std::string> AskAndroidHelper(const char* method);
    static std::unique_ptr<DeviceInfo> _deviceInfo;
};

}  // namespace resident
