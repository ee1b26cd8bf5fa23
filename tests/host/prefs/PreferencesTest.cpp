/*
 * Sets values in the static Preferences store, closes and opens it again, and compares what it
 * then reads from prefs.json in the engine's data folder. The tests share that one static store,
 * so a test that needs a prepared file or a closed store calls Close first. Log entries count as
 * results too: a round trip leaves no errors, while a failed save has to leave one.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "host/prefs/Preferences.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

using namespace std::string_literals;

// The fixture's engine has the preferences of its data folder open.
class PreferencesTest : public test::EngineFixture {
protected:
    // Close writes pending changes before it drops the values, so whatever is read after this call
    // has come back through the file.
    void Reopen() {
        Preferences::Close();
        Preferences::Open(dataDir());
    }
    std::filesystem::path file() const { return dataDir() / "prefs.json"; }
};

TEST_F(PreferencesTest, EveryTypeSurvivesAReopenExactly) {
    const std::vector<std::pair<std::string, std::int32_t>> ints{{"zero", 0},
                                                                 {"minus", -1},
                                                                 {"min", std::numeric_limits<std::int32_t>::min()},
                                                                 {"max", std::numeric_limits<std::int32_t>::max()}};
    // 0.1 and 1/3 have no exact binary form, -0.0f equals 0.0f under ==, and the infinities have
    // no JSON number to stand for them.
    const std::vector<std::pair<std::string, float>> floats{{"tenth", 0.1f},
                                                            {"third", 1.0f / 3.0f},
                                                            {"negZero", -0.0f},
                                                            {"tiny", std::numeric_limits<float>::denorm_min()},
                                                            {"huge", std::numeric_limits<float>::max()},
                                                            {"lowest", std::numeric_limits<float>::lowest()},
                                                            {"inf", std::numeric_limits<float>::infinity()},
                                                            {"negInf", -std::numeric_limits<float>::infinity()}};
    // The odd bytes appear in keys as well as in values. The "nul" value needs the s suffix: a
    // plain literal would stop at "a", while the suffix keeps the length of 3.
    const std::vector<std::pair<std::string, std::string>> strings{
        {"empty", ""},
        {"玩家名字", "勇者🗡️ 第 3 章"},
        {"quote\"back\\slash", "line\nbreak\ttab\"q\"\\"},
        {"control", "\x01\x1f\x7f"},
        {"\xff\xfe not utf-8 key", "\xc3\x28\x80 not utf-8 value"},
        {"nul", "a\0b"s}};

    for (const auto& [k, v] : ints) Preferences::SetInt(k, v);
    for (const auto& [k, v] : floats) Preferences::SetFloat(k, v);
    for (const auto& [k, v] : strings) Preferences::SetString(k, v);
    // NaN stays out of the table, whose check compares bits: many bit patterns are NaN, and any of
    // them will do here.
    Preferences::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(Preferences::Save());
    Reopen();

    for (const auto& [k, v] : ints) EXPECT_EQ(Preferences::GetInt(k, 12345), v) << k;
    // Bits are compared because == would take 0.0f for -0.0f. The default 7.0f is in no row, so a
    // lost key fails here.
    for (const auto& [k, v] : floats)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(Preferences::GetFloat(k, 7.0f)), std::bit_cast<std::uint32_t>(v)) << k;
    for (const auto& [k, v] : strings) EXPECT_EQ(Preferences::GetString(k, "default"), v) << k;
    EXPECT_TRUE(std::isnan(Preferences::GetFloat("nan")));
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

// A read of the wrong type is not converted, not even the string "7" to an int; the default comes
// back as if the key were missing.
TEST_F(PreferencesTest, ReadingAnotherTypeOrAMissingKeyGivesTheDefault) {
    Preferences::SetInt("i", 5);
    Preferences::SetFloat("f", 2.5f);
    Preferences::SetString("s", "7");

    EXPECT_EQ(Preferences::GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(Preferences::GetString("i", "d"), "d");
    EXPECT_EQ(Preferences::GetInt("f", -1), -1);
    EXPECT_EQ(Preferences::GetInt("s", -1), -1);
    EXPECT_EQ(Preferences::GetInt("missing"), 0);
    EXPECT_EQ(Preferences::GetString("missing"), "");
    EXPECT_TRUE(Preferences::HasKey("s"));

    Preferences::SetFloat("i", 1.5f);  // a key changes type when set again
    EXPECT_EQ(Preferences::GetFloat("i"), 1.5f);
    EXPECT_EQ(Preferences::GetInt("i", -1), -1);
}

TEST_F(PreferencesTest, DeletionsArePersisted) {
    Preferences::SetInt("keep", 1);
    Preferences::SetInt("drop", 2);
    ASSERT_TRUE(Preferences::Save());
    // The file already holds "drop" here, so it would come back on reopening if the deletion were
    // not written.
    Preferences::DeleteKey("drop");
    Reopen();  // Close saves the deletion without an explicit Save
    EXPECT_TRUE(Preferences::HasKey("keep"));
    EXPECT_FALSE(Preferences::HasKey("drop"));

    Preferences::DeleteAll();
    ASSERT_TRUE(Preferences::Save());
    Reopen();
    EXPECT_EQ(Preferences::store().size(), 0u);
}

TEST_F(PreferencesTest, LoadsTheDocumentedFileFormat) {
    Preferences::Close();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Open reads it. Infinities are written as strings, a value that is not UTF-8 as
    // hex, and a key that is not UTF-8 goes into rawEntries with its bytes in hex.
    std::ofstream(file()) << R"({"version":1,"entries":{
        "level":{"t":"int","v":3},"volume":{"t":"float","v":0.5},"name":{"t":"string","v":"玩家"},
        "far":{"t":"float","v":"-inf"},"raw":{"t":"string","hex":"ff00"}},
        "rawEntries":[{"k":"c328","t":"int","v":9}]})";
    Preferences::Open(dataDir());

    EXPECT_EQ(Preferences::GetInt("level"), 3);
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.5f);
    EXPECT_EQ(Preferences::GetString("name"), "玩家");
    EXPECT_EQ(Preferences::GetFloat("far"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(Preferences::GetString("raw"), "\xff\0"s);
    EXPECT_EQ(Preferences::GetInt("\xc3\x28"), 9);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(PreferencesTest, BeforeOpenValuesStayInMemoryAndNothingIsLogged) {
    Preferences::Close();
    EXPECT_FALSE(Preferences::isOpen());
    Preferences::SetInt("volatile", 1);
    EXPECT_EQ(Preferences::GetInt("volatile"), 1);
    // With no file open there is nothing to write, and that counts as success.
    EXPECT_TRUE(Preferences::Save());
    Preferences::Close();

    EXPECT_FALSE(Preferences::HasKey("volatile"));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(log().entries().empty());
}

TEST_F(PreferencesTest, UnsavedChangesAreWrittenWhenTheProcessExits) {
    // The child works on its own copy of the store, so the parent can learn of the value only
    // through the file.
    pid_t pid = fork();
    if (pid == 0) {
        Preferences::SetString("written", "at exit");
        std::exit(0);  // runs the static destructors, unlike _exit
    }
    int status = 0;
    // Without this wait the parent could read the file before the child has written it.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    Reopen();
    EXPECT_EQ(Preferences::GetString("written"), "at exit");
}

TEST_F(PreferencesTest, AFailedSaveIsReportedAndKeepsTheChangesPending) {
    Preferences::SetInt("x", 1);
    std::filesystem::remove_all(dataDir());

    EXPECT_FALSE(Preferences::Save());
    EXPECT_TRUE(log().Contains(LogLevel::Error, "[Preferences] Could not save"));
    EXPECT_TRUE(Preferences::store().dirty());

    std::filesystem::create_directories(dataDir());
    // The value is not set again: this save succeeds with the change that the failed one kept as
    // dirty.
    EXPECT_TRUE(Preferences::Save());
    Reopen();
    EXPECT_EQ(Preferences::GetInt("x"), 1);
}

}  // namespace
}  // namespace resident::host
