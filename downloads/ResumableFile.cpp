/*
 * Fetches one object in pieces into a partial file and renames that file to the target once its
 * content matches. A call runs Begin, Write and End for each response, then Commit, or
 * PrepareCommitAsync followed by CommitAsync. Begin picks the file and opens a PartWriter, which
 * carries the running digest until End copies it back into partDigest_ and SaveDigest stores it.
 * partDigest_ counts only while its length equals the part's length on disk, so a stale one is
 * ignored.
 */
#include "downloads/ResumableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "downloads/DownloadWorkers.h"
#include "downloads/PartWriter.h"
#include "downloads/RangeResponseException.h"
#include "host/Errors.h"
#include "host/tasks/WaitUntil.h"
#include "host/text/IgnoreCase.h"
#include "host/text/NumberParse.h"
#include "host/text/Strings.h"

namespace resident::Game::Downloads {
namespace {

// The loop turns away a minus sign, which from_chars would accept for a signed type. A number too
// large for 64 bits fails through ec.
bool ParseDigits(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// An absent or empty header counts as identity, meaning the body's bytes are the object's own
// bytes.
bool IsIdentity(std::string_view contentEncoding) {
    return contentEncoding.empty() || host::EqualsIgnoreCase(host::Trim(contentEncoding), "identity");
}

}  // namespace

// Members are initialised in the order the class declares them, so folder_ must stay declared
// before the four paths that call it.
ResumableFile::ResumableFile(DownloadObject value, Writes writes)
    : Object(std::move(value)),
      writes_(writes),
      lane_(writes == Writes::OnWorker ? &DownloadWorkers::Shared().NextLane() : nullptr),
      folder_(std::make_shared<const BeneathFolder>(Object.Root)),
      part_(folder_->RelativeOf(Object.PartPath)),
      state_(folder_->RelativeOf(Object.PartPath + ".digest")),
      full_(folder_->RelativeOf(Object.PartPath + ".full")),
      target_(folder_->RelativeOf(Object.Path)) {
    folder_->CreateFolders(part_.parent_path());
    folder_->Remove(full_);
    // A part longer than the object cannot be a prefix of it. One of exactly Size bytes is kept,
    // since it may only need committing.
    if (Length() > Object.Size) Reset();
    LoadDigest();
}

ResumableFile::~ResumableFile() {
    try {
        // Bytes already taken still go to disk, for the next resume.
        Dispose();
    } catch (const host::IoError&) {
        // A leftover ".full" file is removed by the next constructor.
    }
}

void ResumableFile::LoadDigest() {
    partDigest_.reset();
    auto record = folder_->ReadWhole(state_);
    if (!record) return;
    auto handle = folder_->OpenExisting(part_);
    struct stat info {};
    // The fingerprint comes from the open handle, so it describes the very file that was opened.
    if (!handle || ::fstat(handle->get(), &info) != 0) return;
    partDigest_ = PartDigest::Parse(Object, *record, FileFingerprint::Of(info));
}

void ResumableFile::SaveDigest() {
    // The digest and the file can disagree after a failed or short write; the digest is then
    // forgotten rather than saved.
    if (!partDigest_ || partDigest_->Length() != Length()) {
        partDigest_.reset();
        return;
    }
    if (partDigest_->Length() == 0) return;
    // The lambda holds copies and shared ownership, never this object, so it can still run on the
    // lane after the ResumableFile is gone.
    auto save = [folder = folder_, object = Object, part = part_, state = state_, digest = *partDigest_] {
        auto handle = folder->OpenExisting(part);
        struct stat info {};
        // A state that does not describe the file is never saved: a later
        // resume hashes the file again instead.
        if (!handle || ::fstat(handle->get(), &info) != 0 || info.st_size != digest.Length()) return;
        folder->Replace(state, digest.Serialize(object, FileFingerprint::Of(info)));
    };
    // Inline, an IoError from saving reaches the caller; on a lane it is swallowed below.
    if (!lane_) return save();
    // Creating and renaming files can wait on the file system's journal
    // while the lanes write; the frame must not. Later work on this file
    // runs on the same lane, after it.
    lane_->Post([save] {
        try {
            save();
        } catch (const host::IoError&) {
            // Without a saved state a resume hashes the part again.
        }
    });
}

bool ResumableFile::DigestCoversPart() const {
    return partDigest_ && partDigest_->IsFor(Object) && partDigest_->Length() == Length();
}

std::int64_t ResumableFile::Length() const {
    return folder_->SizeOf(part_).value_or(0);
}

std::int64_t ResumableFile::AvailableBytes() const {
    // While a ".full" file is being filled, Length() would still report the older part, so the
    // received count is used instead.
    if (!writer_ || resumable_) return Length();
    return received_;
}

bool ResumableFile::ParseRange(std::string_view value, std::int64_t& start, std::int64_t& end, std::int64_t& total) {
    if (!host::StartsWithIgnoreCase(value, "bytes ")) return false;
    std::string_view rest = value.substr(6);
    std::size_t dash = rest.find_first_of("-/");
    if (dash == std::string_view::npos || rest[dash] != '-') return false;
    std::size_t slash = rest.find_first_of("-/", dash + 1);
    if (slash == std::string_view::npos || rest[slash] != '/') return false;
    if (rest.find_first_of("-/", slash + 1) != std::string_view::npos) return false;
    return ParseDigits(rest.substr(0, dash), start) && ParseDigits(rest.substr(dash + 1, slash - dash - 1), end) &&
           ParseDigits(rest.substr(slash + 1), total);
}

void ResumableFile::Begin(std::int64_t status, std::string_view contentRange, std::string_view contentEncoding,
                          std::string_view contentLength, std::int64_t offset, std::int64_t requestedEnd,
                          bool allowResume) {
    if (writer_) return;
    const bool identity = IsIdentity(contentEncoding);
    isFullResponse_ = status == 200;
    received_ = 0;

    if (status == 206) {
        std::int64_t start = 0, end = 0, total = 0;
        // The server may send less than was asked for, but not start elsewhere or run past
        // requestedEnd. With offset 100, requestedEnd 199 and Size 1000, "bytes 100-199/1000"
        // passes and the limit becomes 199 - 100 + 1 = 100 bytes.
        bool accepted = identity && ParseRange(contentRange, start, end, total) && start == offset && offset <= end &&
                        end <= requestedEnd && end < total && total == Object.Size;
        if (!accepted)
            throw RangeResponseException(identity ? "Content-Range 与下载对象或请求偏移不符"
                                                  : "压缩范围响应不能按文件偏移拼接");
        responseLimit_ = end - offset + 1;
        std::int64_t declared = 0;
        if (!contentLength.empty() && (!host::TryParseInt64(contentLength, declared) || declared != responseLimit_))
            throw RangeResponseException("范围响应长度不一致");
        // The part is opened with O_APPEND, so bytes land at its current end whatever offset was
        // requested; the two must be equal.
        if (offset != Length()) throw host::IoError("分片长度在请求期间改变");
        resumable_ = true;
        const bool known = DigestCoversPart();
        Open(part_, true, known ? *partDigest_ : PartDigest(Object));
        // Without a usable digest the old bytes are hashed before the first Append, because the
        // digest has to take the bytes in file order.
        if (!known && offset > 0) writer_->Rehash(part_, offset);
        return;
    }
    if (status == 200) {
        std::int64_t declared = 0;
        // Writing in place truncates the existing part, so it needs the caller's consent, an
        // unencoded body and a declared length equal to Size. Otherwise the part stays untouched
        // while ".full" is filled.
        resumable_ = allowResume && identity && host::TryParseInt64(contentLength, declared) && declared == Object.Size;
        responseLimit_ = Object.Size;
        Open(resumable_ ? part_ : full_, false, PartDigest(Object));
        return;
    }
    if (status == 416) throw RangeResponseException("服务器拒绝当前范围，需要重新取得完整对象");
    throw host::IoError("HTTP 下载失败: " + std::to_string(status));
}

void ResumableFile::Open(const std::filesystem::path& relative, bool append, PartDigest digest) {
    int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    // The whole-response file is always new: whatever holds its name goes first.
    if (relative == full_) {
        folder_->Remove(full_);
        // O_EXCL makes the open fail if the name is taken again after the removal.
        flags |= O_EXCL;
    }
    // Truncation makes the known digest describe bytes that no longer exist.
    if (!append && relative == part_) partDigest_.reset();
    writer_ = std::make_shared<PartWriter>(Object, folder_, folder_->Open(relative, flags), std::move(digest), lane_);
}

void ResumableFile::Write(const std::uint8_t* bytes, int count) {
    if (!writer_) throw host::InvalidOperationError("尚未校验响应头");
    // A chunk that crosses the limit is refused whole: with a limit of 100 and 90 received, 20
    // more throws and received_ stays 90.
    if (count < 0 || received_ + count > responseLimit_) throw RangeResponseException("响应超过声明范围");
    writer_->Append(bytes, static_cast<std::size_t>(count));
    received_ += count;
}

void ResumableFile::Flush() {
    if (writer_) writer_->Flush();
}

host::Task<void> ResumableFile::SettleAsync() {
    if (!writer_) co_return;
    // The local copy keeps the writer alive across the suspension, even if writer_ is reset
    // meanwhile.
    auto writer = writer_;
    writer->Flush();
    // The bytes must land whatever happens to the call, so no cancellation here.
    host::WaitUntil idle([writer] { return writer->Idle(); });
    co_await idle;
}

bool ResumableFile::End(bool success) {
    if (!writer_) {
        if (!success && !resumable_) folder_->Remove(full_);
        return false;
    }
    writer_->Flush();
    // The digest and error are read only after the wait, when the queued bytes have been dealt
    // with.
    writer_->Wait();
    auto writer = std::exchange(writer_, nullptr);
    const PartDigest digest = writer->Digest();
    const std::exception_ptr error = writer->Error();
    writer.reset();
    // This also happens for a failed response, so the bytes that did arrive can be resumed without
    // hashing them again.
    if (resumable_) {
        partDigest_ = digest;
        SaveDigest();
    }
    if (!success) {
        if (!resumable_) folder_->Remove(full_);
        return false;
    }
    // A write error is raised only when the caller reports success; after a failed response it is
    // dropped.
    if (error) std::rethrow_exception(error);
    if (received_ != responseLimit_) throw host::IoError("响应提前结束");
    if (!resumable_) {
        if (!digest.Matches(Object)) throw RangeResponseException("完整响应内容校验失败");
        // The old part is given up only now that the new content has matched. Reset must precede
        // the rename, or it would delete the new part, and it clears partDigest_, which is
        // therefore set afterwards.
        Reset();
        folder_->Rename(full_, part_);
        partDigest_ = digest;
        SaveDigest();
    }
    // A range that ended properly but short of Size returns false: more ranges are needed.
    return Length() == Object.Size;
}

host::Task<void> ResumableFile::PrepareCommitAsync() {
    Close();
    if (DigestCoversPart()) co_return;
    auto folder = folder_;
    auto object = Object;
    auto part = part_;
    // Given the file's lane, the hashing runs behind writes already queued there. A missing part
    // yields no digest.
    auto hashed = DownloadWorkers::Run<std::optional<PartDigest>>(
        [folder, object, part]() -> std::optional<PartDigest> {
            auto handle = folder->OpenExisting(part);
            if (!handle) return std::nullopt;
            PartDigest digest(object);
            std::vector<std::uint8_t> buffer(256 * 1024);
            for (;;) {
                ssize_t n = ::read(handle->get(), buffer.data(), buffer.size());
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) throw host::IoError(std::string("read failed: ") + std::strerror(errno));
                if (n == 0) return digest;
                digest.Update({buffer.data(), static_cast<std::size_t>(n)});
            }
        },
        {}, lane_);
    partDigest_ = co_await hashed;
    // The length is compared again because the part may have changed while it was being hashed.
    if (!DigestCoversPart()) partDigest_.reset();
}

host::Task<void> ResumableFile::CommitAsync() {
    Close();
    // Unlike Commit, this does not hash the file itself: an unknown digest counts as a mismatch
    // and deletes the part, so PrepareCommitAsync has to finish first.
    if (!DigestCoversPart() || !partDigest_->Matches(Object)) {
        Reset();
        throw RangeResponseException("下载内容摘要不符，已废弃本对象分片");
    }
    partDigest_.reset();
    auto move = DownloadWorkers::Run<bool>(
        [folder = folder_, part = part_, target = target_, state = state_] {
            // The rename goes first, so if it throws, the part still has its saved state.
            folder->Rename(part, target);
            folder->Remove(state);
            return true;
        },
        {}, lane_);
    co_await move;
}

bool ResumableFile::Commit(TargetCheck check) {
    Close();
    const bool matches = DigestCoversPart() ? partDigest_->Matches(Object) : Object.Verify(Object.PartPath);
    if (!matches) {
        Reset();
        throw RangeResponseException("下载内容摘要不符，已废弃本对象分片");
    }
    // A target that already verifies is left alone and the part is discarded as redundant.
    if (check == TargetCheck::Verify && Object.Verify(Object.Path)) {
        Reset();
        return true;
    }
    folder_->Rename(part_, target_);
    DropPart();
    return true;
}

void ResumableFile::Reset() {
    // Closing first waits out queued writes before the file is removed.
    Close();
    folder_->Remove(part_);
    DropPart();
}

void ResumableFile::DropPart() {
    partDigest_.reset();
    folder_->Remove(state_);
}

// The writer's digest and error are discarded here. If partDigest_ covered 100 bytes and 50 more
// were appended, it no longer covers the part and DigestCoversPart returns false.
void ResumableFile::Close() {
    if (!writer_) return;
    writer_->Flush();
    writer_->Wait();
    writer_.reset();
}

void ResumableFile::Dispose() {
    Close();
    folder_->Remove(full_);
}

}  // namespace resident::Game::Downloads
