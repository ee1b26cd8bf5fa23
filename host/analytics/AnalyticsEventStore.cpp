#include "host/analytics/AnalyticsEventStore.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/json/JsonParse.h"
#include "host/log/Log.h"
#include "host/prefs/AtomicFile.h"

namespace resident::host::analytics {

AnalyticsEventStore::AnalyticsEventStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) Log::Warning("[Analytics] cannot create the event folder: " + ec.message());
    AtomicFile::RemoveStaleTemps(sentPath());
    LoadSentOffset();
    TerminateTornLine();
}

void AnalyticsEventStore::LoadSentOffset() {
    std::string error;
    auto text = AtomicFile::Read(sentPath(), error);
    if (!text) return;
    try {
        sent_ = std::stoull(*text);
    } catch (const std::exception&) {
        sent_ = 0;
    }
    // A cursor past the end means the events file was replaced; send it all again.
    std::error_code ec;
    auto size = std::filesystem::file_size(eventsPath(), ec);
    if (ec || sent_ > size) sent_ = 0;
}

void AnalyticsEventStore::TerminateTornLine() {
    std::error_code ec;
    auto size = std::filesystem::file_size(eventsPath(), ec);
    if (ec || size == 0) return;
    std::ifstream in(eventsPath(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size - 1));
    if (in.get() == '\n') return;
    // The last write was cut short; end that line so the next event starts clean.
    std::ofstream(eventsPath(), std::ios::binary | std::ios::app) << '\n';
}

bool AnalyticsEventStore::Append(const nlohmann::json& event) {
    std::string line = event.dump() + "\n";
    if (persistent()) {
        std::ofstream out(eventsPath(), std::ios::binary | std::ios::app);
        out << line;
        out.flush();
        if (out) return true;
        Log::Warning("[Analytics] cannot write the event file; keeping this run's events in memory");
        std::error_code ec;
        fileFailed_ = true;
        fileBytes_ = std::filesystem::file_size(eventsPath(), ec);
        if (ec) fileBytes_ = 0;
        // A partly written line must not run into the next one.
        memory_ += "\n";
    }
    memory_ += line;
    return false;
}

std::string AnalyticsEventStore::ContentsFrom(std::uint64_t offset) const {
    std::string text;
    if (!folder_.empty()) {
        std::ifstream in(eventsPath(), std::ios::binary);
        if (fileFailed_) {
            // Only the part written before the failure counts as the file.
            in.seekg(static_cast<std::streamoff>(std::min(offset, fileBytes_)));
            text.resize(static_cast<std::size_t>(fileBytes_ - std::min(offset, fileBytes_)));
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(in.gcount()));
            offset -= std::min(offset, fileBytes_);
            if (offset > 0) return memory_.substr(std::min<std::size_t>(offset, memory_.size()));
            return text + memory_;
        }
        in.seekg(static_cast<std::streamoff>(offset));
        std::ostringstream rest;
        rest << in.rdbuf();
        return rest.str();
    }
    return memory_.substr(std::min<std::size_t>(static_cast<std::size_t>(offset), memory_.size()));
}

AnalyticsEventStore::Batch AnalyticsEventStore::NextUnsent(std::size_t maxEvents) const {
    Batch batch;
    batch.endOffset = sent_;
    if (persistent()) {
        // Only as much of the file as one batch needs: a long backlog is read
        // once, not once a batch.
        std::ifstream in(eventsPath(), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(sent_));
        std::string line;
        while (batch.lines.size() < maxEvents && std::getline(in, line)) {
            // A last line without its newline is still being written, or was cut short.
            if (in.eof()) break;
            batch.endOffset += line.size() + 1;
            if (!line.empty() && json::IsValid(line)) batch.lines.push_back(std::move(line));
        }
        return batch;
    }
    std::string text = ContentsFrom(sent_);
    std::size_t pos = 0;
    while (batch.lines.size() < maxEvents) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos) break;
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        batch.endOffset = sent_ + pos;
        if (!line.empty() && json::IsValid(line)) batch.lines.push_back(std::move(line));
    }
    return batch;
}

void AnalyticsEventStore::MarkSent(std::uint64_t endOffset) {
    sent_ = endOffset;
    if (folder_.empty()) return;
    // Lines held in memory are gone after this run, so the cursor on disk never points past the file.
    std::uint64_t onDisk = fileFailed_ ? std::min(endOffset, fileBytes_) : endOffset;
    std::string error;
    if (!AtomicFile::Write(sentPath(), std::to_string(onDisk), error))
        Log::Warning("[Analytics] cannot record the sent position: " + error);
}

std::vector<nlohmann::json> AnalyticsEventStore::ReadAll() const {
    std::vector<nlohmann::json> events;
    std::istringstream lines(ContentsFrom(0));
    for (std::string line; std::getline(lines, line);)
        if (auto event = json::TryParse(line)) events.push_back(std::move(*event));
    return events;
}

}  // namespace resident::host::analytics
