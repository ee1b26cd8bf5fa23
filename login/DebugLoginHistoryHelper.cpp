/*
 * Keeps a list of login records as a JSON array on disk, with no copy in memory between calls.
 * Adding one reads the whole file through LoadRecords, appends the record and lets SaveRecords
 * write the list back. LoadRecords and SaveRecords turn exceptions into a log line, so a failed
 * read looks like an empty history to the caller. ParseRecords works on text alone and lets a
 * broken document throw.
 */
#include "login/DebugLoginHistoryHelper.h"

#include <nlohmann/json.hpp>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "host/prefs/AtomicFile.h"
#include "host/text/DateTimeText.h"
#include "host/text/Format.h"
#include "registry/RecordJson.h"

namespace resident {

namespace {

// KeyType is read as a plain number and cast without a range check: a 7 in the file stays 7 in the
// record, is written back as 7 by WriteRecord and is logged as "Account" by ToString.
LoginHistoryRecord ReadRecord(const host::json::Reader& fields) {
    LoginHistoryRecord record;
    std::int32_t keyType = 0;
    fields.Read("KeyType", keyType);
    record.KeyType = static_cast<LoginKeyType>(keyType);
    fields.Read("LoginKey", record.LoginKey);
    fields.Read("ServerId", record.ServerId);
    auto time = fields.Member("LoginTime");
    std::string text = time ? time->As<std::string>() : std::string();
    // A missing or empty time leaves LoginTime at the clock's epoch; only non-empty text that does
    // not parse rejects the record. `time` cannot be null inside this branch, since a null one
    // gives empty text.
    if (!text.empty()) {
        auto parsed = host::ParseIso8601(text);
        if (!parsed) time->Fail(host::json::Expected("a date-time, not \"" + text + "\""));
        record.LoginTime = *parsed;
    }
    return record;
}

// The key names must match those ReadRecord asks for. The ordered type keeps them in the order
// they are set here, so the file reads the same way from record to record.
nlohmann::ordered_json WriteRecord(const LoginHistoryRecord& record) {
    nlohmann::ordered_json j;
    j["KeyType"] = static_cast<std::int32_t>(record.KeyType);
    j["LoginKey"] = record.LoginKey;
    j["ServerId"] = record.ServerId;
    j["LoginTime"] = host::FormatIso8601Local(record.LoginTime);
    return j;
}

}  // namespace

std::string_view ToString(LoginKeyType type) {
    switch (type) {
        case LoginKeyType::Account:
            return "Account";
        case LoginKeyType::USERID:
            return "USERID";
    }
    // Reached for numbers outside the enum, which ReadRecord can bring in from the file.
    return "Account";
}

std::filesystem::path DebugLoginHistoryHelper::HistoryFilePath() {
    // The ".." is folded in the text of the path without asking the disk: a data path of
    // /work/Assets gives /work/Library/DebugLoginHistory.json.
    return (host::Application::dataPath() / "../Library/DebugLoginHistory.json").lexically_normal();
}

void DebugLoginHistoryHelper::AddRecord(LoginKeyType keyType, std::string_view loginKey,
                                        std::optional<std::string_view> serverId) {
    if (loginKey.empty()) return;
    auto records = LoadRecords();
    // No server id and an empty one are both stored as "", so they cannot be told apart later.
    records.push_back(
        {keyType, std::string(loginKey), std::string(serverId.value_or("")), std::chrono::system_clock::now()});
    SaveRecords(records);
    host::Log::Info(host::Format("[DebugLoginHistory] 添加登录记录: {0} - {1} - {2}", ToString(keyType), loginKey,
                                 serverId.value_or("")));
}

std::vector<LoginHistoryRecord> DebugLoginHistoryHelper::LoadRecords() {
    auto path = HistoryFilePath();
    std::error_code ec;
    // With the error code overload a failing lookup counts as a missing file instead of throwing
    // outside the try.
    if (!std::filesystem::exists(path, ec)) return {};
    try {
        std::string error;
        auto text = host::AtomicFile::Read(path, error);
        // Turned into an exception so that read faults and parse faults end in the same log line
        // below.
        if (!text) throw host::IoError(error.empty() ? "cannot open " + path.string() : error);
        return ParseRecords(*text, path.filename().string());
    } catch (const std::exception& e) {
        host::Log::Error(std::string("[DebugLoginHistory] 加载登录历史失败: ") + e.what());
        return {};
    }
}

std::vector<LoginHistoryRecord> DebugLoginHistoryHelper::ParseRecords(std::string_view text,
                                                                      std::string_view document) {
    const host::json::Document history(text, document, kRecordJsonRules);
    // A document holding only null is an empty history; this is settled before Items walks the
    // value.
    if (history.value().is_null()) return {};
    // One bad record costs only itself: the rest of the history stays.
    std::vector<LoginHistoryRecord> records;
    std::size_t skipped = 0;
    std::string firstFault;
    for (const auto& item : history->Items()) {
        try {
            records.push_back(ReadRecord(item));
        } catch (const host::InvalidDataError& e) {
            // The first fault's text is kept and later ones only counted: three bad records give
            // one warning with 3 and the first message.
            if (skipped++ == 0) firstFault = e.what();
        }
    }
    if (skipped > 0)
        host::Log::Warning(host::Format("[DebugLoginHistory] 跳过 {0} 条无法读取的登录记录: {1}", skipped, firstFault));
    return records;
}

std::vector<LoginHistoryRecord> DebugLoginHistoryHelper::LoadRecordsDeduped() {
    auto records = LoadRecords();
    std::vector<LoginHistoryRecord> kept;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Compares neighbours in the full list, ignoring server and time. Keys A, A, B, A give A,
        // B, A: the second A goes, the last stays because B stands between.
        bool repeat =
            i > 0 && records[i].KeyType == records[i - 1].KeyType && records[i].LoginKey == records[i - 1].LoginKey;
        if (!repeat) kept.push_back(records[i]);
    }
    return kept;
}

void DebugLoginHistoryHelper::SaveRecords(const std::vector<LoginHistoryRecord>& records) {
    auto path = HistoryFilePath();
    try {
        // The folder may not exist yet; a failure here throws and is logged below like a failed
        // write.
        std::filesystem::create_directories(path.parent_path());
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& record : records) list.push_back(WriteRecord(record));
        std::string error;
        if (!host::AtomicFile::Write(path, list.dump(2), error)) throw host::IoError(error);
    } catch (const std::exception& e) {
        host::Log::Error(std::string("[DebugLoginHistory] 保存登录历史失败: ") + e.what());
    }
}

// Deletes the file instead of writing an empty array; LoadRecords returns an empty list either
// way.
void DebugLoginHistoryHelper::ClearRecords() {
    auto path = HistoryFilePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    // A file that could not be deleted is still there: no "cleared" line for it.
    if (!std::filesystem::remove(path, ec)) return;
    host::Log::Info("[DebugLoginHistory] 已清空登录历史");
}

}  // namespace resident
