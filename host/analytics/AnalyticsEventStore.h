#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace resident::host::analytics {

// The events of this install, one JSON object a line in "events.jsonl", never
// rewritten; "events.sent" holds how far the receiver has accepted them (a
// byte offset, replaced atomically). An event therefore survives a receiver
// that is down, a crash and a restart, and a restart resumes sending after the
// last accepted one. Without a folder the lines are kept in memory only.
class AnalyticsEventStore {
public:
    static constexpr const char* kEventsFile = "events.jsonl";
    static constexpr const char* kSentFile = "events.sent";

    explicit AnalyticsEventStore(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    // False without a folder, and once a write failed: from then on the run
    // keeps its events in memory, behind the ones already in the file.
    bool persistent() const { return !folder_.empty() && !fileFailed_; }

    // Returns false (the event is then kept in memory for this run) when the file cannot be written.
    bool Append(const nlohmann::json& event);

    struct Batch {
        std::vector<std::string> lines;  // each one JSON object
        std::uint64_t endOffset = 0;     // where the next batch starts
        bool empty() const { return lines.empty(); }
    };
    // Up to `maxEvents` events not yet accepted. Lines that are not JSON (a
    // write cut short by a crash) are stepped over.
    Batch NextUnsent(std::size_t maxEvents) const;
    void MarkSent(std::uint64_t endOffset);
    std::uint64_t sentOffset() const { return sent_; }

    // Every event recorded, sent or not, in order.
    std::vector<nlohmann::json> ReadAll() const;

private:
    // The file's bytes from `offset` on, followed by the lines held in memory.
    std::string ContentsFrom(std::uint64_t offset) const;
    std::filesystem::path eventsPath() const { return folder_ / kEventsFile; }
    std::filesystem::path sentPath() const { return folder_ / kSentFile; }
    void LoadSentOffset();
    void TerminateTornLine();

    std::filesystem::path folder_;
    std::string memory_;  // lines that could not go to the file
    bool fileFailed_ = false;
    std::uint64_t fileBytes_ = 0;  // size of the file when writing to it failed
    std::uint64_t sent_ = 0;
};

}  // namespace resident::host::analytics
