#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "downloads/BeneathFolder.h"
#include "downloads/DownloadWorkers.h"
#include "downloads/PartDigest.h"

namespace resident::Game::Downloads {

// One response's file while it is written: the pieces go to disk in order
// and through the digest at the same time, on a worker lane, or inline when
// there is no lane. The main thread only copies pieces and looks at Idle();
// the digest is read once the writer is idle. Shared with the jobs in
// flight, so the file stays open until the last one has run.
class PartWriter : public std::enable_shared_from_this<PartWriter> {
public:
    PartWriter(const DownloadObject& object, std::shared_ptr<const BeneathFolder> folder, FileHandle file,
               PartDigest digest, DownloadWorkers::Lane* lane);

    // Inline, a failed write throws host::IoError here; on a lane it is kept
    // for Error() and every later piece is dropped.
    void Append(const std::uint8_t* bytes, std::size_t count);
    // Hands the pieces gathered so far to the lane.
    void Flush();
    // Starts the digest over from the first `length` bytes of `relative`,
    // read back once (a resumed part whose saved state is missing or stale).
    void Rehash(std::filesystem::path relative, std::int64_t length);

    bool Idle() const { return pending_.load(std::memory_order_acquire) == 0; }
    // Blocks until Idle(); only where no frame can be waited for.
    void Wait();
    // Read these once Idle().
    std::exception_ptr Error() const { return error_; }
    const PartDigest& Digest() const { return digest_; }

private:
    // A lane takes pieces in batches of this size; a response with more than
    // kMaxQueued bytes waiting makes the receiver wait, so memory stays bounded.
    static constexpr std::size_t kBatchBytes = 256 * 1024;
    static constexpr std::size_t kMaxQueued = 16u << 20;
    // Batches are reused: fresh pages for every batch cost the frame more
    // than copying into them.
    static constexpr std::size_t kSpareBatches = 6;

    std::vector<std::uint8_t> TakeSpare();
    void GiveSpare(std::vector<std::uint8_t> batch);

    void Submit(std::function<void(PartWriter&)> job);
    void WriteNow(const std::uint8_t* bytes, std::size_t count);
    void Finish();

    const DownloadObject object_;
    const std::shared_ptr<const BeneathFolder> folder_;
    const FileHandle file_;
    DownloadWorkers::Lane* const lane_;
    PartDigest digest_;
    std::exception_ptr error_;
    std::vector<std::uint8_t> batch_;
    std::vector<std::vector<std::uint8_t>> spare_;
    std::atomic<int> pending_{0};
    std::atomic<std::size_t> queued_{0};
    std::mutex mutex_;
    std::condition_variable finished_;
};

}  // namespace resident::Game::Downloads
