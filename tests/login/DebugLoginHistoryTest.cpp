/*
 * Exercises the login history that is stored as a single JSON file, through static calls that add,
 * load and clear records. The checks look at three places: the records read back, the raw text of
 * the file, and the captured log, where a failed load or save is reported. The file's location
 * follows from the application's data path, so the fixture sets that path before a test body makes
 * its first history call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/app/Application.h"
#include "login/DebugLoginHistoryHelper.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

using host::LogLevel;
using History = DebugLoginHistoryHelper;

class DebugLoginHistoryTest : public host::test::EngineFixture {
protected:
    // The history goes into a folder beside the data folder, so the path needs the extra "Game"
    // level: for dataDir()/Game/Data the file lands in dataDir()/Game/Library and stays under
    // dataDir().
    DebugLoginHistoryTest() {
        host::ApplicationSettings settings;
        settings.dataPath = dataDir() / "Game" / "Data";
        host::Application::Configure(std::move(settings));
    }

    static std::vector<std::string> Keys(const std::vector<LoginHistoryRecord>& records) {
        std::vector<std::string> keys;
        for (const auto& r : records) keys.push_back(r.LoginKey);
        return keys;
    }
    // Returns an empty string when the file cannot be opened, because the stream then copies no
    // characters.
    static std::string FileText() {
        std::ifstream in(History::HistoryFilePath());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(DebugLoginHistoryTest, RecordsAreKeptOldestFirstBesideTheDataFolder) {
    EXPECT_EQ(History::HistoryFilePath(), dataDir() / "Game" / "Library" / "DebugLoginHistory.json");
    EXPECT_TRUE(History::LoadRecords().empty());

    History::AddRecord(LoginKeyType::Account, "alice", "s1");
    // A missing server id is stored as an empty string, and the log line then ends right after the
    // last separator.
    History::AddRecord(LoginKeyType::USERID, "1001", std::nullopt);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "[DebugLoginHistory] 添加登录记录: Account - alice - s1"));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "[DebugLoginHistory] 添加登录记录: USERID - 1001 - "));

    auto records = History::LoadRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].KeyType, LoginKeyType::Account);
    EXPECT_EQ(records[0].ServerId, "s1");
    EXPECT_EQ(records[1].KeyType, LoginKeyType::USERID);
    EXPECT_EQ(records[1].ServerId, "");
    // The absolute difference also catches a time that lands in the future, such as one shifted by
    // a time zone.
    auto age = std::chrono::system_clock::now() - records[1].LoginTime;
    EXPECT_LT(std::chrono::abs(age), std::chrono::seconds(5)) << "the time survives the file";

    std::string text = FileText();
    EXPECT_NE(text.find("\n  {\n    \"KeyType\": 0,"), std::string::npos) << "indented, key type as a number:\n"
                                                                          << text;
}

TEST_F(DebugLoginHistoryTest, EmptyKeyLeavesTheFileAlone) {
    History::AddRecord(LoginKeyType::Account, "alice", "s1");
    std::string before = FileText();
    History::AddRecord(LoginKeyType::Account, "", "s2");
    EXPECT_EQ(FileText(), before);
}

TEST_F(DebugLoginHistoryTest, OnlyConsecutiveRepeatsCollapse) {
    // The first element spells out std::pair so that the braced ones can follow its type. A record
    // is dropped when type and key both equal those of the record before it: the second "A" goes,
    // while the USERID "A", the "A" after "B" and the lower-case "a" stay, so six become five.
    for (auto [type, key] : {std::pair{LoginKeyType::Account, "A"},
                             {LoginKeyType::Account, "A"},
                             {LoginKeyType::USERID, "A"},
                             {LoginKeyType::Account, "B"},
                             {LoginKeyType::Account, "A"},
                             {LoginKeyType::Account, "a"}})
        History::AddRecord(type, key, "s");
    auto deduped = History::LoadRecordsDeduped();
    EXPECT_EQ(Keys(deduped), (std::vector<std::string>{"A", "A", "B", "A", "a"}));
    EXPECT_EQ(deduped[1].KeyType, LoginKeyType::USERID) << "same key, other type: not a repeat";
    EXPECT_EQ(History::LoadRecords().size(), 6u) << "the file keeps everything";
}

TEST_F(DebugLoginHistoryTest, ACorruptFileReadsAsEmptyAndIsReplacedByTheNextRecord) {
    std::filesystem::create_directories(History::HistoryFilePath().parent_path());
    // The array is never closed, so parsing fails. The folder must exist first because a file
    // stream does not create it, and the temporary stream closes at the end of the statement,
    // before the load reads the file.
    std::ofstream(History::HistoryFilePath()) << "[{\"KeyType\": 0, \"LoginKey\": \"x\"";
    EXPECT_TRUE(History::LoadRecords().empty());
    EXPECT_TRUE(log().Contains(LogLevel::Error, "[DebugLoginHistory] 加载登录历史失败: "));

    // Adding starts from the empty list that the failed load gives, so nothing of the broken text
    // is carried over.
    History::AddRecord(LoginKeyType::Account, "fresh", "");
    EXPECT_EQ(Keys(History::LoadRecords()), (std::vector<std::string>{"fresh"}));

    std::ofstream(History::HistoryFilePath()) << "null";
    // The broken file already logged an error, which would spoil the count of zero below.
    log().Clear();
    EXPECT_TRUE(History::LoadRecords().empty());
    EXPECT_EQ(log().Count(LogLevel::Error), 0) << "null is an empty history, not a failure";
}

TEST_F(DebugLoginHistoryTest, BadRecordsAreSkippedWithOneWarningAndTheRestIsKept) {
    std::filesystem::create_directories(History::HistoryFilePath().parent_path());
    std::ofstream(History::HistoryFilePath()) << R"([
        {"KeyType": 0, "LoginKey": "first", "ServerId": "s1", "LoginTime": "2026-01-02T03:04:05+00:00"},
        {"KeyType": "zero", "LoginKey": "bad type"},
        {"KeyType": 0, "LoginKey": "bad time", "LoginTime": "yesterday"},
        7,
        {"KeyType": 1, "LoginKey": "last"}
    ])";
    // The string type, the unreadable time and the bare 7 are the three skipped entries. The last
    // entry is kept although it has no server id or time, so those two fields may be absent.
    EXPECT_EQ(Keys(History::LoadRecords()), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(log().Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[DebugLoginHistory] 跳过 3 条无法读取的登录记录: "));
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(DebugLoginHistoryTest, ClearDeletesTheFileOnce) {
    // Clearing without a file must log nothing, so this call comes before the first record is
    // added.
    History::ClearRecords();
    EXPECT_FALSE(log().Contains("已清空登录历史"));
    History::AddRecord(LoginKeyType::Account, "alice", "s1");
    History::ClearRecords();
    EXPECT_FALSE(std::filesystem::exists(History::HistoryFilePath()));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "[DebugLoginHistory] 已清空登录历史"));
}

TEST_F(DebugLoginHistoryTest, AnUnwritableFolderIsLogged) {
    std::filesystem::create_directories(dataDir() / "Game");
    // A regular file already holds the folder's name, so the folder cannot be created and the save
    // fails.
    std::ofstream(dataDir() / "Game" / "Library") << "a file where the folder should be";
    History::AddRecord(LoginKeyType::Account, "alice", "s1");
    EXPECT_TRUE(log().Contains(LogLevel::Error, "[DebugLoginHistory] 保存登录历史失败: "));
}

}  // namespace

}  // namespace resident
