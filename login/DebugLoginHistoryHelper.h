#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resident {

enum class LoginKeyType : std::int32_t {
    Account = 0,
    USERID = 1,
};

std::string_view ToString(LoginKeyType type);

struct LoginHistoryRecord {
    LoginKeyType KeyType = LoginKeyType::Account;
    std::string LoginKey;
    std::string ServerId;
    std::chrono::system_clock::time_point LoginTime{};
};

// A small history of the accounts and user ids used for debug logins, kept in
// a JSON file beside the project data (an indented array, oldest first) so the
// main logic can offer them again. Every call reads the file afresh.
class DebugLoginHistoryHelper {
public:
    // "<data folder>/../Library/DebugLoginHistory.json".
    static std::filesystem::path HistoryFilePath();

    // Appends a record stamped now; an empty key does nothing.
    static void AddRecord(LoginKeyType keyType, std::string_view loginKey, std::optional<std::string_view> serverId);
    // Empty when the file is missing or unreadable (the latter logged).
    static std::vector<LoginHistoryRecord> LoadRecords();
    // The records of a history file's text. Text that is no history throws
    // host::InvalidDataError; a bad record is skipped (one warning for all).
    static std::vector<LoginHistoryRecord> ParseRecords(std::string_view text, std::string_view document);
    // Runs of consecutive records with the same key type and key collapse to their first.
    static std::vector<LoginHistoryRecord> LoadRecordsDeduped();
    static void ClearRecords();

private:
    static void SaveRecords(const std::vector<LoginHistoryRecord>& records);
};

}  // namespace resident
