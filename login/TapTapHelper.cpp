#include "login/TapTapHelper.h"

#include <cstdint>
#include <exception>

#include "host/android/AndroidJava.h"
#include "host/app/Application.h"

namespace resident {

bool TapTapHelper::TapTapInstalled() {
    if (host::Application::platform() != host::RuntimePlatform::Android) return false;
    try {
        auto activity = host::android::AndroidJava::CurrentActivity();
        if (!activity) return false;
        auto packageManager = activity.Call<host::android::JavaObject>("getPackageManager");
        auto info = packageManager.Call<host::android::JavaObject>("getPackageInfo", kPackageName, std::int32_t{0});
        return !info.isNull();
    } catch (const std::exception&) {
        // Not installed answers with an exception of its own; every failure means "no".
        return false;
    }
}

}  // namespace resident
