#pragma once

#include <memory>
#include <string_view>

#include "host/android/JavaBackend.h"
#include "host/android/JavaObject.h"

namespace resident::host::android {

// The entry to the Java side, kept by the running engine. On a device the JNI
// backend is installed at start-up; everywhere else the first use installs the
// simulated Java side with the settings of the packaged file
// "Configs/SimulatedAndroid.json" (built-in defaults when there is none), so a
// player started as the Android platform has a native side to talk to. Tests
// install their own simulated side.
class AndroidJava {
public:
    // The engine's Java player class and its static field with the running activity.
    static constexpr std::string_view kPlayerClass = "com.resident.host.PlayerActivity";
    static constexpr std::string_view kCurrentActivityField = "currentActivity";

    static JavaBackend& backend();
    static void Install(std::shared_ptr<JavaBackend> backend);

    // The running activity, or a null reference when there is none.
    static JavaObject CurrentActivity();
};

}  // namespace resident::host::android
