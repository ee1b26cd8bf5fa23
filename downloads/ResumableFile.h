#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "downloads/BeneathFolder.h"
#include "downloads/DownloadObject.h"
#include "downloads/DownloadWorkers.h"
#include "downloads/PartDigest.h"
#include "host/tasks/Task.h"

namespace resident::Game::Downloads {

class PartWriter;

// The partial data of one object and the checks that guard it: a response is
// appended to the partial file only when its range, length and encoding match
// exactly, a whole response that cannot be written in place goes through a
// ".full" file and must verify first, and nothing becomes the target file
// before its digest matches. One per download call; the partial file outlives
// it for a later resume. Every file is reached below the object's Root
// without following links, so a link planted in the cache fails the call.
//
// The digest is taken while the bytes arrive, and its running state is saved
// beside the partial file after each response, bound to the file's
// fingerprint; so nothing written is read back to be checked, also after a
// restart. A partial file whose saved state is missing or does not describe
// it is hashed again once (on the worker), never trusted.
class ResumableFile {
public:
    // Inline writes and hashes in the calling thread (tools, tests); OnWorker
    // hands both to a DownloadWorkers lane, and the caller awaits SettleAsync
    // and PrepareCommitAsync so that End and Commit never wait for the disk.
    enum class Writes { Inline, OnWorker };
    // Whether Commit checks a file already at the target first.
    enum class TargetCheck { Verify, KnownStale };

    explicit ResumableFile(DownloadObject value, Writes writes = Writes::Inline);
    ~ResumableFile();
    ResumableFile(const ResumableFile&) = delete;
    ResumableFile& operator=(const ResumableFile&) = delete;

    const DownloadObject Object;

    // Bytes written from the current response.
    std::int64_t Received() const { return received_; }
    // The current response has status 200.
    bool IsFullResponse() const { return isFullResponse_; }
    // Length of the partial file, 0 when there is none.
    std::int64_t Length() const;
    // What is on disk for progress: the partial file, or the bytes of a
    // whole response still going into the ".full" file.
    std::int64_t AvailableBytes() const;

    // Checks a response's status and headers (empty text means an absent
    // header) and opens the file it goes into. Nothing when already open.
    void Begin(std::int64_t status, std::string_view contentRange, std::string_view contentEncoding,
               std::string_view contentLength, std::int64_t offset, std::int64_t requestedEnd, bool allowResume);
    // Takes response bytes; inline they are on disk when this returns, on a
    // worker they go in order within a frame (Flush).
    void Write(const std::uint8_t* bytes, int count);
    // Hands the bytes taken so far to the worker.
    void Flush();
    // Completes once every byte taken is on disk and the digest state is saved.
    host::Task<void> SettleAsync();
    // Closes the response; true when the partial file now holds Size bytes.
    // A write that failed on the worker is raised here.
    bool End(bool success);
    // Completes once the digest of a complete partial file is known, hashing
    // it on a worker when no valid state describes it.
    host::Task<void> PrepareCommitAsync();
    // Turns a complete, verified partial file into the target file.
    bool Commit(TargetCheck check = TargetCheck::Verify);
    // Commit for a target known stale, after PrepareCommitAsync: the rename
    // runs on the file's lane, behind its other work.
    host::Task<void> CommitAsync();
    // Closes and deletes the partial file.
    void Reset();
    void Close();
    // Closes and deletes the ".full" file; the partial file stays.
    void Dispose();

    // "bytes <start>-<end>/<total>" with plain decimal numbers.
    static bool ParseRange(std::string_view value, std::int64_t& start, std::int64_t& end, std::int64_t& total);

private:
    void Open(const std::filesystem::path& relative, bool append, PartDigest digest);
    // The saved state of the partial file, when it still describes the file.
    void LoadDigest();
    // Keeps partDigest_ beside the partial file, bound to its fingerprint.
    void SaveDigest();
    // The part's digest when known and covering the whole partial file.
    bool DigestCoversPart() const;
    void DropPart();

    const Writes writes_;
    DownloadWorkers::Lane* const lane_;
    std::int64_t received_ = 0;
    bool isFullResponse_ = false;
    std::shared_ptr<PartWriter> writer_;
    std::optional<PartDigest> partDigest_;
    std::int64_t responseLimit_ = 0;
    bool resumable_ = false;
    const std::shared_ptr<const BeneathFolder> folder_;
    const std::filesystem::path part_;
    const std::filesystem::path state_;
    const std::filesystem::path full_;
    const std::filesystem::path target_;
};

}  // namespace resident::Game::Downloads
