#include "downloads/ResumableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "downloads/RangeResponseException.h"
#include "host/Errors.h"
#include "host/text/IgnoreCase.h"
#include "host/text/NumberParse.h"
#include "host/text/Strings.h"

namespace resident::Game::Downloads {
namespace {

bool ParseDigits(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool IsIdentity(std::string_view contentEncoding) {
    return contentEncoding.empty() || host::EqualsIgnoreCase(host::Trim(contentEncoding), "identity");
}

}  // namespace

ResumableFile::ResumableFile(DownloadObject value)
    : Object(std::move(value)),
      folder_(Object.Root),
      part_(folder_.RelativeOf(Object.PartPath)),
      full_(folder_.RelativeOf(Object.PartPath + ".full")),
      target_(folder_.RelativeOf(Object.Path)) {
    folder_.CreateFolders(part_.parent_path());
    folder_.Remove(full_);
    if (Length() > Object.Size) Reset();
}

ResumableFile::~ResumableFile() {
    try {
        Dispose();
    } catch (const host::IoError&) {
        // A leftover ".full" file is removed by the next constructor.
    }
}

std::int64_t ResumableFile::Length() const {
    return folder_.SizeOf(part_).value_or(0);
}

std::int64_t ResumableFile::AvailableBytes() const {
    if (writer_ < 0 || resumable_) return Length();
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
    if (writer_ >= 0) return;
    const bool identity = IsIdentity(contentEncoding);
    isFullResponse_ = status == 200;
    received_ = 0;

    if (status == 206) {
        std::int64_t start = 0, end = 0, total = 0;
        bool accepted = identity && ParseRange(contentRange, start, end, total) && start == offset && offset <= end &&
                        end <= requestedEnd && end < total && total == Object.Size;
        if (!accepted)
            throw RangeResponseException(identity ? "Content-Range 与下载对象或请求偏移不符"
                                                  : "压缩范围响应不能按文件偏移拼接");
        responseLimit_ = end - offset + 1;
        std::int64_t declared = 0;
        if (!contentLength.empty() && (!host::TryParseInt64(contentLength, declared) || declared != responseLimit_))
            throw RangeResponseException("范围响应长度不一致");
        if (offset != Length()) throw host::IoError("分片长度在请求期间改变");
        resumable_ = true;
        Open(part_, true);
        return;
    }
    if (status == 200) {
        std::int64_t declared = 0;
        resumable_ = allowResume && identity && host::TryParseInt64(contentLength, declared) && declared == Object.Size;
        responseLimit_ = Object.Size;
        Open(resumable_ ? part_ : full_, false);
        return;
    }
    if (status == 416) throw RangeResponseException("服务器拒绝当前范围，需要重新取得完整对象");
    throw host::IoError("HTTP 下载失败: " + std::to_string(status));
}

void ResumableFile::Open(const std::filesystem::path& relative, bool append) {
    int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    // The whole-response file is always new: whatever holds its name goes first.
    if (relative == full_) {
        folder_.Remove(full_);
        flags |= O_EXCL;
    }
    writer_ = folder_.Open(relative, flags).Release();
}

void ResumableFile::Write(const std::uint8_t* bytes, int count) {
    if (writer_ < 0) throw host::InvalidOperationError("尚未校验响应头");
    if (count < 0 || received_ + count > responseLimit_) throw RangeResponseException("响应超过声明范围");
    // A plain write(2) is in the page cache when it returns, so the bytes
    // counted here survive the process being killed.
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(count)) {
        ssize_t n = ::write(writer_, bytes + done, static_cast<std::size_t>(count) - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw host::IoError(std::string("write failed: ") + std::strerror(errno));
        done += static_cast<std::size_t>(n);
        received_ += n;
    }
}

bool ResumableFile::End(bool success) {
    Close();
    if (!success) {
        if (!resumable_) folder_.Remove(full_);
        return false;
    }
    if (received_ != responseLimit_) throw host::IoError("响应提前结束");
    if (!resumable_) {
        if (!Object.Verify(Object.PartPath + ".full")) throw RangeResponseException("完整响应内容校验失败");
        Reset();
        folder_.Rename(full_, part_);
    }
    return Length() == Object.Size;
}

bool ResumableFile::Commit() {
    Close();
    if (!Object.Verify(Object.PartPath)) {
        Reset();
        throw RangeResponseException("下载内容摘要不符，已废弃本对象分片");
    }
    if (Object.Verify(Object.Path)) {
        Reset();
        return true;
    }
    folder_.Rename(part_, target_);
    return true;
}

void ResumableFile::Reset() {
    Close();
    folder_.Remove(part_);
}

void ResumableFile::Close() {
    if (writer_ < 0) return;
    ::close(writer_);
    writer_ = -1;
}

void ResumableFile::Dispose() {
    Close();
    folder_.Remove(full_);
}

}  // namespace resident::Game::Downloads
