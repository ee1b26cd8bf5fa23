/*
 * Writes a response's bytes to its file and feeds the same bytes to the digest, either directly or
 * as jobs on a lane. With a lane, Append gathers pieces in batch_, Flush turns them into a job,
 * and Submit counts it in pending_ until Finish takes it off again. The jobs own error_ and
 * digest_ while any are pending, so the caller reads those only after Idle() turns true. The mutex
 * guards the spare buffers and the wake-up of Wait.
 */
#include "downloads/PartWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/Errors.h"

namespace resident::Game::Downloads {

PartWriter::PartWriter(const DownloadObject& object, std::shared_ptr<const BeneathFolder> folder, FileHandle file,
                       PartDigest digest, DownloadWorkers::Lane* lane)
    : object_(object), folder_(std::move(folder)), file_(std::move(file)), lane_(lane), digest_(std::move(digest)) {
    if (lane_) batch_.reserve(kBatchBytes);
}

void PartWriter::WriteNow(const std::uint8_t* bytes, std::size_t count) {
    // A plain write(2) is in the page cache when it returns, so what is on
    // disk is always a prefix of the response and survives a killed process.
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(file_.get(), bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw host::IoError(std::string("write failed: ") + std::strerror(errno));
        // A write may take fewer bytes than asked, so the digest gets just the n bytes written and
        // stays level with the file.
        digest_.Update({bytes + done, static_cast<std::size_t>(n)});
        done += static_cast<std::size_t>(n);
    }
}

void PartWriter::Append(const std::uint8_t* bytes, std::size_t count) {
    if (!lane_) return WriteNow(bytes, count);
    batch_.insert(batch_.end(), bytes, bytes + count);
    if (batch_.size() >= kBatchBytes) Flush();
    // Past the limit this waits for all pending jobs, not just until the count drops below it.
    if (queued_.load(std::memory_order_acquire) > kMaxQueued) Wait();
}

void PartWriter::Flush() {
    if (batch_.empty()) return;
    auto batch = std::make_shared<std::vector<std::uint8_t>>(std::move(batch_));
    batch_ = TakeSpare();
    // Counted before the job is handed over; otherwise the job could subtract first and wrap the
    // unsigned counter.
    queued_.fetch_add(batch->size(), std::memory_order_acq_rel);
    Submit([batch](PartWriter& self) {
        // Subtracted ahead of the error check, so that dropped batches leave the count too.
        self.queued_.fetch_sub(batch->size(), std::memory_order_acq_rel);
        if (!self.error_) self.WriteNow(batch->data(), batch->size());
        self.GiveSpare(std::move(*batch));
    });
}

std::vector<std::uint8_t> PartWriter::TakeSpare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) {
        std::vector<std::uint8_t> fresh;
        fresh.reserve(kBatchBytes);
        return fresh;
    }
    auto batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
}

void PartWriter::GiveSpare(std::vector<std::uint8_t> batch) {
    // Clearing keeps the capacity, which is what makes the buffer worth reusing.
    batch.clear();
    std::lock_guard lock(mutex_);
    if (spare_.size() < kSpareBatches) spare_.push_back(std::move(batch));
}

void PartWriter::Rehash(std::filesystem::path relative, std::int64_t length) {
    // Pieces gathered earlier are queued ahead of the read, so they reach the file first.
    Flush();
    Submit([relative = std::move(relative), length](PartWriter& self) {
        PartDigest digest(self.object_);
        auto handle = self.folder_->OpenExisting(relative);
        if (!handle) throw host::IoError("the partial file went away: " + relative.string());
        std::array<std::uint8_t, 256 * 1024> buffer{};
        while (digest.Length() < length) {
            // Never reads beyond length: for 600000 bytes the reads ask for at most 262144, 262144
            // and 75712.
            const auto want = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), length - digest.Length()));
            ssize_t n = ::read(handle->get(), buffer.data(), want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw host::IoError(std::string("read failed: ") + std::strerror(errno));
            if (n == 0) throw host::IoError("the partial file got shorter: " + relative.string());
            digest.Update({buffer.data(), static_cast<std::size_t>(n)});
        }
        // Replaced only after a complete read; a failure above leaves the old digest in place.
        self.digest_ = digest;
    });
}

void PartWriter::Submit(std::function<void(PartWriter&)> job) {
    // The job holds a shared reference, so the writer must already be owned by a shared_ptr when
    // this runs.
    auto run = [self = shared_from_this(), job = std::move(job)] {
        try {
            job(*self);
        } catch (...) {
            // The first failure is kept, since later ones may only follow from it.
            if (!self->error_) self->error_ = std::current_exception();
        }
        self->Finish();
    };
    if (!lane_) {
        run();
        // Inline, the error goes to the caller and is cleared, so it is not reported twice.
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
        return;
    }
    pending_.fetch_add(1, std::memory_order_acq_rel);
    lane_->Post(std::move(run));
}

void PartWriter::Finish() {
    if (!lane_) return;
    // Lowering the count under the lock keeps Wait from missing the notification between its check
    // and its sleep.
    std::lock_guard lock(mutex_);
    pending_.fetch_sub(1, std::memory_order_acq_rel);
    finished_.notify_all();
}

void PartWriter::Wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return Idle(); });
}

}  // namespace resident::Game::Downloads
