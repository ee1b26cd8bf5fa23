/*
 * Answers questions about the machine from files under /etc, /proc and /sys and from POSIX calls,
 * with a fallback when a source gives nothing. Most answers are read afresh at each call. The
 * device identifier and the graphics device name are kept in a service of the current engine, and
 * the identifier is also written to a file so that later runs find it again.
 */
#include "host/app/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "host/app/Application.h"
#include "host/log/Log.h"
#include "host/prefs/AtomicFile.h"
#include "host/scene/Engine.h"
#include "host/text/Strings.h"

namespace resident::host {
namespace {

constexpr std::size_t kIdentifierLength = 32;

struct InfoState final : EngineService {
    explicit InfoState(Engine&) {}
    std::string graphicsDeviceName;
    // The folder that the cached identifier belongs to; a different persistent path makes it
    // stale.
    std::filesystem::path identifierFolder;
    std::string identifier;
};

InfoState& State() {
    return Engine::Current().Service<InfoState>();
}

// A file that can't be opened gives an empty string. Reading runs to the end of the stream because
// files under /proc report a size of zero.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Accepts just the form NewIdentifier produces, so uppercase digits are refused as well.
bool IsIdentifier(std::string_view text) {
    return text.size() == kIdentifierLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Both bounds of the distribution are inclusive, so each draw picks one of the 16 digits; 32 of
// them make 128 bits.
std::string NewIdentifier() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device entropy;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (std::size_t i = 0; i < kIdentifierLength; ++i) id += kDigits[digit(entropy)];
    return id;
}

// PRETTY_NAME from os-release, without its quotes.
std::string DistributionName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("PRETTY_NAME=")) continue;
        std::string value = line.substr(std::string_view("PRETTY_NAME=").size());
        // The length test matters for a lone quote, which is both front and back: size() - 2 would
        // wrap around.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

}  // namespace

std::string SystemInfo::deviceModel() {
    std::string model(Trim(ReadText("/sys/devices/virtual/dmi/id/product_name")));
    return model.empty() ? "PC" : model;
}

std::string SystemInfo::deviceName() {
    // The buffer is zeroed and its last byte withheld, so the name ends in NUL even if gethostname
    // cuts it short.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

std::string SystemInfo::deviceUniqueIdentifier() {
    auto& s = State();
    const auto& folder = Application::persistentDataPath();
    // With no persistent folder both paths are empty and equal after the first call, so the
    // made-up identifier is kept for the engine and not drawn again.
    if (s.identifier.empty() || s.identifierFolder != folder) {
        s.identifier = folder.empty() ? NewIdentifier() : DeviceIdentifierIn(folder);
        s.identifierFolder = folder;
    }
    return s.identifier;
}

std::string SystemInfo::DeviceIdentifierIn(const std::filesystem::path& folder) {
    auto file = folder / kDeviceIdFileName;
    std::string error;
    if (auto stored = AtomicFile::Read(file, error)) {
        // Trimming takes off the newline that is written after the identifier below.
        std::string id(Trim(*stored));
        if (IsIdentifier(id)) return id;
        Log::Warning("[SystemInfo] " + file.string() + " holds no device identifier; making a new one.");
    }
    std::string id = NewIdentifier();
    // The error code overload doesn't throw. If the folder could not be made, the write below
    // fails and gives the warning.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!AtomicFile::Write(file, id + "\n", error))
        Log::Warning("[SystemInfo] Could not keep the device identifier: " + error + ". It will change next run.");
    return id;
}

std::string SystemInfo::operatingSystem() {
    utsname u{};
    std::string os = ::uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
    if (std::string distribution = DistributionName(); !distribution.empty()) os += " (" + distribution + ")";
    return os;
}

int SystemInfo::processorCount() {
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it can't tell, and callers get at least one processor.
    return n > 0 ? static_cast<int>(n) : 1;
}

int SystemInfo::systemMemorySize() {
    return MemTotalMegabytes(ReadText("/proc/meminfo"));
}

// Skips the spaces after the key, reads digits up to the first other character and divides the
// kilobytes by 1024: "MemTotal:   16384000 kB" gives 16000. Text without a number there gives 0.
int SystemInfo::MemTotalMegabytes(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemTotal:";
    auto at = meminfo.find(kKey);
    if (at == std::string_view::npos) return 0;
    auto rest = meminfo.substr(at + kKey.size());
    auto digits = rest.find_first_not_of(' ');
    if (digits == std::string_view::npos) return 0;
    rest.remove_prefix(digits);
    long long kilobytes = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kilobytes);
    if (ec != std::errc{}) return 0;
    return static_cast<int>(kilobytes / 1024);
}

const std::string& SystemInfo::graphicsDeviceName() {
    return State().graphicsDeviceName;
}
void SystemInfo::setGraphicsDeviceName(std::string name) {
    State().graphicsDeviceName = std::move(name);
}

}  // namespace resident::host
