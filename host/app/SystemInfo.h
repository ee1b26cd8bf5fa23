#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace resident::host {

// Facts about the machine, read from the operating system.
class SystemInfo {
public:
    static constexpr std::string_view kDeviceIdFileName = "device-id";

    // The hardware model from the firmware tables, or "PC" when there is none.
    static std::string deviceModel();
    // The host name.
    static std::string deviceName();
    // 32 lowercase hexadecimal digits, made up once and kept in
    // "<persistentDataPath>/device-id" so the same data folder always gives the
    // same answer. Without a persistent folder it lasts for the process only.
    static std::string deviceUniqueIdentifier();
    // For example "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))".
    static std::string operatingSystem();
    static int processorCount();
    // Physical memory in megabytes.
    static int systemMemorySize();

    // Named by the graphics layer once it has a device; empty before.
    static const std::string& graphicsDeviceName();
    static void setGraphicsDeviceName(std::string name);

    // The MemTotal line of /proc/meminfo text, in megabytes; 0 when absent.
    static int MemTotalMegabytes(std::string_view meminfo);
    // Reads or creates the identifier kept in `folder`.
    static std::string DeviceIdentifierIn(const std::filesystem::path& folder);
};

}  // namespace resident::host
