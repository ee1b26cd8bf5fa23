/*
 * Checks what device information is reported on each platform. ActAs switches the simulated
 * platform in the middle of a test, and the queries are then repeated. Some values are captured by
 * Initial, others are fetched when asked for, and the Android identifiers come from a Java helper
 * whose answers the simulation supplies.
 */
#include <gtest/gtest.h>

#include "core/DeviceInfo.h"
#include "host/android/AndroidJava.h"
#include "host/android/SimulatedAndroid.h"
#include "host/app/Application.h"
#include "host/app/SystemInfo.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

class DeviceInfoTest : public host::test::EngineFixture {
protected:
    DeviceInfoTest() : android(host::android::SimulatedAndroid::Install()) {}
    // Builds fresh settings instead of editing the current ones, so nothing but the platform and
    // data folder carries over from an earlier call.
    void ActAs(host::RuntimePlatform platform) {
        host::ApplicationSettings settings;
        settings.platform = platform;
        settings.persistentDataPath = dataDir();
        host::Application::Configure(std::move(settings));
    }
    std::shared_ptr<host::android::SimulatedAndroid> android;
};

TEST_F(DeviceInfoTest, CapturesTheDeviceOnceInitialised) {
    ActAs(host::RuntimePlatform::LinuxPlayer);
    // Empty until Initial has captured the values.
    EXPECT_EQ(DeviceInfo::DeviceModel(), "");
    DeviceInfo::Initial();
    EXPECT_EQ(DeviceInfo::DeviceModel(), host::SystemInfo::deviceModel());
    EXPECT_EQ(DeviceInfo::OperationSystem(), host::SystemInfo::operatingSystem());
    EXPECT_TRUE(log().Contains(host::LogLevel::Info, "设备信息， 设备型号=" + host::SystemInfo::deviceModel()));

    ActAs(host::RuntimePlatform::WebGLPlayer);
    // Called again because the model, name and system are captured here, not looked up at each
    // query.
    DeviceInfo::Initial();
    EXPECT_EQ(DeviceInfo::DeviceName(), "") << "the web player reports nothing";
}

TEST_F(DeviceInfoTest, IdentifierIsFetchedOnceAndASetValueStays) {
    ActAs(host::RuntimePlatform::LinuxPlayer);
    std::string id = DeviceInfo::DeviceId();
    EXPECT_EQ(id, host::SystemInfo::deviceUniqueIdentifier());
    // Writes the cached value directly. An empty text still counts as fetched, so the real
    // identifier does not replace it.
    DeviceInfo::_deviceId = "";
    EXPECT_EQ(DeviceInfo::DeviceId(), "");
}

TEST_F(DeviceInfoTest, PlatformDependentAnswers) {
    ActAs(host::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(DeviceInfo::SystemType(), "ios");
    // Empty text and no value are different answers: IDFA is empty on the iPhone but nullopt on
    // Windows, so a caller must handle both.
    EXPECT_EQ(DeviceInfo::IDFA(), "");
    EXPECT_EQ(DeviceInfo::OAID(), std::nullopt);
    ActAs(host::RuntimePlatform::WindowsPlayer);
    EXPECT_EQ(DeviceInfo::SystemType(), "dev");
    EXPECT_EQ(DeviceInfo::IDFA(), std::nullopt);
    EXPECT_EQ(DeviceInfo::IMEI(), "");
    EXPECT_EQ(DeviceInfo::ATTrackingManagerAuthorizationStatus(), "Authorized");
}

TEST_F(DeviceInfoTest, AndroidIdentifiersComeFromTheApplicationHelper) {
    ActAs(host::RuntimePlatform::Android);
    EXPECT_EQ(DeviceInfo::SystemType(), "android");
    android->settings().oaid = "oaid-9";
    android->settings().androidId = "aid-9";
    EXPECT_EQ(DeviceInfo::OAID(), "oaid-9");
    EXPECT_EQ(DeviceInfo::AndroidID(), "aid-9");
    // One for OAID and one for AndroidID; SystemType does not use the helper.
    EXPECT_EQ(android->CallsTo("com.kestrel.util.AndroidHelper", "Initial").size(), 2u) << "before each query";

    android->settings().failures["com.kestrel.util.AndroidHelper#GetOAID"] = "java.lang.SecurityException: denied";
    // The earlier "oaid-9" is not reused: each query asks Java again. A Java exception ends up in
    // the log, and the caller gets empty text, not nullopt.
    EXPECT_EQ(DeviceInfo::OAID(), "");
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "java.lang.SecurityException: denied\n"));
}

}  // namespace

}  // namespace resident
