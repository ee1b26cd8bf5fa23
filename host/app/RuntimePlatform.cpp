/*
 * Converts between platform values, their enumerator names and their command line names, and
 * groups platforms into mobile and editor ones. One constant table feeds printing, parsing and the
 * list of choices, so a new platform needs a single row there to be known to all three. IsMobile
 * and IsEditor compare against fixed values instead and are extended by hand.
 */
#include "host/app/RuntimePlatform.h"

#include <array>

#include "host/text/IgnoreCase.h"

namespace resident::host {
namespace {

struct PlatformName {
    RuntimePlatform platform;
    std::string_view enumName;
    std::string_view optionName;
};

// "editor" means the Linux editor because that is the machine the host runs on;
// the other editors have their own names so every platform can be chosen.
constexpr std::array kNames{
    PlatformName{RuntimePlatform::Android, "Android", "android"},
    PlatformName{RuntimePlatform::IPhonePlayer, "IPhonePlayer", "ios"},
    PlatformName{RuntimePlatform::WindowsPlayer, "WindowsPlayer", "windows"},
    PlatformName{RuntimePlatform::WebGLPlayer, "WebGLPlayer", "webgl"},
    PlatformName{RuntimePlatform::LinuxEditor, "LinuxEditor", "editor"},
    PlatformName{RuntimePlatform::LinuxPlayer, "LinuxPlayer", "linux"},
    PlatformName{RuntimePlatform::WindowsEditor, "WindowsEditor", "windows-editor"},
    PlatformName{RuntimePlatform::OSXEditor, "OSXEditor", "osx-editor"},
};

const PlatformName& Entry(RuntimePlatform platform) {
    for (const auto& n : kNames)
        if (n.platform == platform) return n;
    // A value without a row gets the first one, so it reads as Android instead of failing.
    return kNames.front();
}

}  // namespace

std::string_view ToString(RuntimePlatform platform) {
    return Entry(platform).enumName;
}

std::string_view CommandLineName(RuntimePlatform platform) {
    return Entry(platform).optionName;
}

std::string PlatformChoices() {
    std::string out;
    for (const auto& n : kNames) {
        if (!out.empty()) out += ", ";
        out += n.optionName;
    }
    return out;
}

// The error is cleared first so that a message from an earlier call can't survive a success.
// Either name of a row matches: "ios" and "iphoneplayer" both give IPhonePlayer.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name, std::string& error) {
    error.clear();
    for (const auto& n : kNames)
        if (EqualsIgnoreCase(name, n.optionName) || EqualsIgnoreCase(name, n.enumName)) return n.platform;
    error = "unknown platform \"" + std::string(name) + "\"; choose one of: " + PlatformChoices();
    return std::nullopt;
}

bool IsMobile(RuntimePlatform platform) {
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

bool IsEditor(RuntimePlatform platform) {
    return platform == RuntimePlatform::WindowsEditor || platform == RuntimePlatform::OSXEditor ||
           platform == RuntimePlatform::LinuxEditor;
}

}  // namespace resident::host
