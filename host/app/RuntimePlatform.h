#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace resident::host {

// The platform the application runs as. The host always runs on Linux, but it
// is told which platform to act as so every platform branch of the layers above
// can run here.
enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsPlayer,
    WebGLPlayer,
    WindowsEditor,
    LinuxPlayer,
    OSXEditor,
    LinuxEditor,
};

// The enumerator's own name ("IPhonePlayer").
std::string_view ToString(RuntimePlatform platform);
// The name the --platform option takes ("ios").
std::string_view CommandLineName(RuntimePlatform platform);
// Every name the --platform option accepts, comma separated.
std::string PlatformChoices();
// Reads a --platform value, ignoring case. On failure `error` names the value
// and lists the choices.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name, std::string& error);

bool IsMobile(RuntimePlatform platform);
bool IsEditor(RuntimePlatform platform);

}  // namespace resident::host
