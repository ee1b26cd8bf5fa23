/*
 * Captures the device's model, name and operating system once and answers later queries from that
 * record. Initial fills the record held in the engine's DeviceInfoState; until it has run, the
 * three getters return empty strings. The unique identifier is fetched separately on first
 * request, and the Android identifiers go through a Java helper on every call.
 */
#include "core/DeviceInfo.h"

#include <exception>

#include "core/LogMgr.h"
#include "host/android/JavaClass.h"
#include "host/app/Application.h"
#include "host/app/SystemInfo.h"
#include "host/log/Log.h"
#include "host/text/Format.h"

namespace resident {

DeviceInfoState::DeviceInfoState(host::Engine&) {}

// Defined here, where DeviceInfo is complete, because destroying the unique_ptr member needs the
// full type.
DeviceInfoState::~DeviceInfoState() = default;

void DeviceInfo::Initial() {
    // The new record is stored before anything is queried, so a failure midway keeps what was
    // read: if deviceName throws, the model stays and the other two read as "".
    _deviceInfo = std::make_unique<DeviceInfo>();
    DeviceInfo& record = *_deviceInfo;
    try {
        if (host::Application::platform() != host::RuntimePlatform::WebGLPlayer) {
            record.deviceModel = host::SystemInfo::deviceModel();
            record.deviceName = host::SystemInfo::deviceName();
            record.operatingSystem = host::SystemInfo::operatingSystem();
        }
        host::Log::Info(host::Format("设备信息， 设备型号={0}， 设备名={1}， 操作系统={2}",
                                     record.deviceModel.value_or(""), record.deviceName.value_or(""),
                                     record.operatingSystem.value_or("")));
    } catch (const std::exception&) {
        host::Log::Error("设备信息获取失败");
    }
}

std::string DeviceInfo::DeviceId() {
    auto& id = _deviceId.value();
    // Only an absent value triggers the query; the result is then kept in the engine's slot for
    // later calls.
    if (!id) id = host::SystemInfo::deviceUniqueIdentifier();
    return *id;
}

std::string DeviceInfo::DeviceModel() {
    return _deviceInfo ? _deviceInfo->deviceModel.value_or("") : "";
}

std::string DeviceInfo::DeviceName() {
    return _deviceInfo ? _deviceInfo->deviceName.value_or("") : "";
}

std::string DeviceInfo::OperationSystem() {
    return _deviceInfo ? _deviceInfo->operatingSystem.value_or("") : "";
}

std::string DeviceInfo::SystemType() {
    switch (host::Application::platform()) {
        case host::RuntimePlatform::IPhonePlayer:
            return "ios";
        case host::RuntimePlatform::Android:
            return "android";
        default:
            return "dev";
    }
}

std::optional<std::string> DeviceInfo::IDFA() {
    if (host::Application::platform() == host::RuntimePlatform::IPhonePlayer) return std::string();
    return std::nullopt;
}

std::optional<std::string> DeviceInfo::AskAndroidHelper(const char* method) {
    if (host::Application::platform() != host::RuntimePlatform::Android) return std::nullopt;
    try {
        host::android::JavaClass helper("com.kestrel.util.AndroidHelper");
        // Initial is called ahead of every query, so the helper must accept being initialised
        // repeatedly.
        helper.CallStatic("Initial");
        return helper.CallStatic<std::string>(method);
    } catch (const std::exception& e) {
        host::Log::Exception(e);
        // An empty string marks a failed call, while nullopt above means the platform is not
        // Android.
        return std::string();
    }
}

std::optional<std::string> DeviceInfo::OAID() {
    return AskAndroidHelper("GetOAID");
}

std::optional<std::string> DeviceInfo::AndroidID() {
    return AskAndroidHelper("GetAndroidID");
}

}  // namespace resident
