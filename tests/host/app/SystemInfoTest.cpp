/*
 * Checks the device identifier, which is stored in a file in the data folder, and the hardware
 * figures read from the system. The identifier is made on first request and read back afterwards,
 * so each folder keeps its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/app/Application.h"
#include "host/app/SystemInfo.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SystemInfoTest : public test::EngineFixture {
protected:
    // Each call points the application at another data folder before asking, so switching back and
    // forth tests the file and not a value held in memory.
    static std::string IdentifierFor(const std::filesystem::path& folder) {
        ApplicationSettings settings;
        settings.persistentDataPath = folder;
        Application::Configure(settings);
        return SystemInfo::deviceUniqueIdentifier();
    }
};

TEST_F(SystemInfoTest, DeviceIdentifierIsKeptPerDataFolder) {
    test::TempDir other;
    std::string first = IdentifierFor(dataDir());
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;

    std::string elsewhere = IdentifierFor(other.path());
    EXPECT_NE(elsewhere, first);
    EXPECT_EQ(IdentifierFor(dataDir()), first) << "read back from the folder, not made up again";
    EXPECT_EQ(ReadFile(dataDir() / SystemInfo::kDeviceIdFileName), first + "\n");
}

TEST_F(SystemInfoTest, ABrokenIdentifierFileIsReplaced) {
    // This text does not have the form of an identifier, so it is replaced with a warning. The
    // second request returns the same new one.
    std::ofstream(dataDir() / SystemInfo::kDeviceIdFileName) << "not-an-id";
    std::string id = SystemInfo::DeviceIdentifierIn(dataDir());
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[SystemInfo]"));
    EXPECT_EQ(SystemInfo::DeviceIdentifierIn(dataDir()), id);
}

TEST_F(SystemInfoTest, MemorySizeIsReadFromMeminfo) {
    // The size is given in kB and divided by 1024 with the fraction dropped: 16318412 / 1024 is
    // about 15935.9, which gives 15935.
    EXPECT_EQ(SystemInfo::MemTotalMegabytes("MemTotal:       16318412 kB\nMemFree:  1 kB\n"), 15935);
    EXPECT_EQ(SystemInfo::MemTotalMegabytes("MemFree: 1 kB\n"), 0);
    EXPECT_EQ(SystemInfo::MemTotalMegabytes("MemTotal: junk"), 0);
    EXPECT_GT(SystemInfo::systemMemorySize(), 0) << "this machine's /proc/meminfo";
    EXPECT_GE(SystemInfo::processorCount(), 1);
}

}  // namespace
}  // namespace resident::host
