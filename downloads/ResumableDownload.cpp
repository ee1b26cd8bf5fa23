#include "downloads/ResumableDownload.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "downloads/DownloadPersistence.h"
#include "downloads/DownloadWorkers.h"
#include "downloads/RangeResponseException.h"
#include "downloads/ResumableFile.h"
#include "host/log/Log.h"
#include "host/net/WebRequest.h"
#include "host/tasks/FrameWaits.h"
#include "host/text/Strings.h"

namespace resident::Game::Downloads {

namespace {

constexpr int kTimeoutSeconds = 30;
constexpr double kBackOffSeconds = 0.3;

// A rooted file-system path becomes its file URI, percent-encoded so that
// spaces and other reserved bytes survive.
std::string NormaliseUrl(std::string url) {
    if (host::Contains(url, "://") || url.empty() || url.front() != '/') return url;
    std::string path = std::filesystem::absolute(url).lexically_normal().string();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            uri += static_cast<char>(c);
            continue;
        }
        uri += '%';
        uri += kHex[c >> 4];
        uri += kHex[c & 15];
    }
    return uri;
}

// Holds a target path in Active for as long as the download coroutine lives.
class ActiveGuard {
public:
    explicit ActiveGuard(std::string path) : paths_(ResumableDownload::Active.value()), path_(std::move(path)) {}
    ~ActiveGuard() {
        if (auto paths = paths_.lock()) paths->erase(path_);
    }
    ActiveGuard(const ActiveGuard&) = delete;
    ActiveGuard& operator=(const ActiveGuard&) = delete;

private:
    std::weak_ptr<host::IgnoreCaseSet> paths_;
    std::string path_;
};

std::optional<FileFingerprint> FingerprintOf(const std::string& path) {
    struct stat info {};
    // lstat: a link in the target's place is never known good.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileFingerprint::Of(info);
}

bool IsKnownGood(const DownloadObject& value) {
    const auto& verified = ResumableDownload::Verified();
    auto found = verified.find(value.Path);
    if (found == verified.end() || found->second.first != value.PartPath + (value.Sha256 ? "#sha256" : "#md5"))
        return false;
    auto now = FingerprintOf(value.Path);
    return now && *now == found->second.second;
}

// Only a regular file of the right length can be the object.
bool MayBeInPlace(const DownloadObject& value) {
    auto now = FingerprintOf(value.Path);
    return now && now->size == value.Size;
}

void Remember(const DownloadObject& value) {
    auto now = FingerprintOf(value.Path);
    if (!now) return;
    ResumableDownload::Verified()[value.Path] = {value.PartPath + (value.Sha256 ? "#sha256" : "#md5"), *now};
}

bool IsRangeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RangeResponseException&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool IsCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const host::OperationCanceledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The attempts of one call whose target is not in place yet: the partial
// file, whether the whole object is asked for, and the failed attempts so
// far. It lives in the call's frame while its steps are awaited.
class Attempts {
public:
    Attempts(std::string url, const DownloadObject& value, host::CancellationToken cancellation,
             ResumableDownload::ProgressCallback progress, std::int32_t retries, bool packagedSource)
        : url_(std::move(url)),
          isHttp_(host::StartsWithIgnoreCase(url_, "https://") || host::StartsWithIgnoreCase(url_, "http://")),
          allowResume_(isHttp_ && !packagedSource),
          cancellation_(std::move(cancellation)),
          progress_(std::move(progress)),
          retries_(retries),
          file_(value, ResumableFile::Writes::OnWorker),
          full_(!allowResume_) {
        cancellation_.ThrowIfCancellationRequested();
    }

    // Receives ranges until the partial file holds the whole object, then
    // puts it in the target's place.
    host::Task<void> FetchIntoPlace() {
        for (;;) {
            std::exception_ptr error;
            try {
                if (file_.Length() == file_.Object.Size) {
                    auto prepare = file_.PrepareCommitAsync();
                    co_await prepare;
                    // The call found the target wrong before its first attempt, and
                    // only this call writes it while it holds the path.
                    auto commit = file_.CommitAsync();
                    co_await commit;
                    co_return;
                }
                auto range = ReceiveRange();
                co_await range;
                continue;
            } catch (...) {
                error = std::current_exception();
            }
            auto recover = Recover(error);
            co_await recover;
        }
    }

private:
    // One request for the next range (or the whole object). However it ends,
    // the request is stopped, the file closed and flushed, and only then is
    // a failure passed on.
    host::Task<void> ReceiveRange() {
        const std::int64_t size = file_.Object.Size;
        const std::int64_t start = full_ ? 0 : file_.Length();
        const std::int64_t end = std::min(size - 1, start + ResumableDownload::ChunkBytes - 1);
        ResumableDownload::Report(progress_, std::min(file_.Length(), size - 1));

        auto request = host::net::WebRequest::Get(url_);
        auto handler = std::make_unique<ResumableDownload::FileDownloadHandler>(*request, file_, start, end, isHttp_,
                                                                                allowResume_);
        request->SetReceiver(handler.get());
        request->timeout = kTimeoutSeconds;
        if (isHttp_) request->SetRequestHeader("Accept-Encoding", "identity");
        if (!full_) request->SetRequestHeader("Range", "bytes=" + std::to_string(start) + "-" + std::to_string(end));
        request->SendWebRequest();

        std::exception_ptr error;
        try {
            auto response = AwaitResponse(*request, *handler);
            co_await response;
        } catch (...) {
            error = std::current_exception();
        }
        if (!request->isDone()) request->Abort();
        auto settle = file_.SettleAsync();
        co_await settle;
        file_.End(false);
        auto flush = DownloadPersistence::FlushAsync();
        co_await flush;
        handler.reset();
        request.reset();
        if (error) std::rethrow_exception(error);
    }

    host::Task<void> AwaitResponse(host::net::WebRequest& request, ResumableDownload::FileDownloadHandler& handler) {
        const std::int64_t size = file_.Object.Size;
        while (!request.isDone()) {
            cancellation_.ThrowIfCancellationRequested();
            file_.Flush();
            ResumableDownload::Report(progress_, std::min(file_.AvailableBytes(), size - 1));
            auto frame = host::NextFrame(cancellation_);
            co_await frame;
        }
        cancellation_.ThrowIfCancellationRequested();
        // An empty body still has its headers checked.
        handler.EnsureHeaders();
        if (handler.Failure) std::rethrow_exception(handler.Failure);
        const bool success = request.result() == host::net::WebRequestResult::Success;
        auto settle = file_.SettleAsync();
        co_await settle;
        file_.End(success);
        if (!success) throw host::IoError("下载连接未完成: HTTP " + std::to_string(request.responseCode()));
    }

    // A cancellation leaves at once. A range or integrity fault over HTTP
    // drops the partial file and asks for the whole object from then on.
    // The failure that exceeds the retries ends the call unchanged; any
    // other waits failures x 0.3 s of game time.
    host::Task<void> Recover(std::exception_ptr error) {
        if (IsCancellation(error)) std::rethrow_exception(error);
        if (IsRangeError(error) && isHttp_) {
            file_.Reset();
            auto flush = DownloadPersistence::FlushAsync();
            co_await flush;
            full_ = true;
        }
        ++failures_;
        if (failures_ > retries_) std::rethrow_exception(error);
        auto backOff = host::Delay(failures_ * kBackOffSeconds, host::TimeBase::Game, cancellation_);
        co_await backOff;
        cancellation_.ThrowIfCancellationRequested();
    }

    const std::string url_;
    const bool isHttp_;
    const bool allowResume_;
    const host::CancellationToken cancellation_;
    const ResumableDownload::ProgressCallback progress_;
    const std::int32_t retries_;
    ResumableFile file_;
    bool full_;
    std::int32_t failures_ = 0;
};

}  // namespace

ResumableDownload::FileDownloadHandler::FileDownloadHandler(host::net::WebRequest& request_, ResumableFile& file_,
                                                            std::int64_t offset_, std::int64_t end_, bool isHttp_,
                                                            bool allowResume_)
    : request(request_), file(file_), offset(offset_), end(end_), isHttp(isHttp_), allowResume(allowResume_) {
    request.receiveBufferSize = kReceiveBufferBytes;
}

void ResumableDownload::FileDownloadHandler::EnsureHeaders() {
    if (begun || Failure) return;
    try {
        file.Begin(isHttp ? request.responseCode() : 200, request.GetResponseHeader("Content-Range"),
                   request.GetResponseHeader("Content-Encoding"), request.GetResponseHeader("Content-Length"), offset,
                   end, allowResume);
        begun = true;
    } catch (...) {
        Failure = std::current_exception();
    }
}

bool ResumableDownload::FileDownloadHandler::ReceiveData(const std::uint8_t* data, int length) {
    EnsureHeaders();
    if (Failure) return false;
    if (!data || length <= 0) return true;
    try {
        file.Write(data, length);
        return true;
    } catch (...) {
        Failure = std::current_exception();
        return false;
    }
}

std::map<std::string, std::pair<std::string, FileFingerprint>>& ResumableDownload::Verified() {
    return host::Engine::Current().Service<ActiveDownloads>().verified;
}

void ResumableDownload::Report(const ProgressCallback& callback, std::int64_t bytes) {
    if (!callback) return;
    try {
        callback(bytes);
    } catch (const std::exception& e) {
        host::Log::Exception(e);
    } catch (...) {
        host::Log::Exception(std::current_exception());
    }
}

host::Task<std::string> ResumableDownload::GetAsync(std::string url, DownloadObject value,
                                                    host::CancellationToken cancellation, ProgressCallback progress,
                                                    std::int32_t retries, bool packagedSource) {
    // Every awaitable below is named before it is awaited: g++ 12 destroys
    // temporaries of a co_await expression wrongly across the suspension.
    auto toMain = host::SwitchToMainThread(cancellation);
    co_await toMain;
    url = NormaliseUrl(std::move(url));

    while (!Active->insert(value.Path).second) {
        auto frame = host::NextFrame(cancellation);
        co_await frame;
    }
    ActiveGuard guard(value.Path);

    cancellation.ThrowIfCancellationRequested();
    bool inPlace = IsKnownGood(value);
    if (!inPlace && MayBeInPlace(value)) {
        // The target is read on a worker: a finished file of hundreds of
        // megabytes must not hold up the frame.
        auto verify = DownloadWorkers::Run<bool>([value] { return value.Verify(value.Path); }, cancellation);
        inPlace = co_await verify;
    }
    if (!inPlace) {
        Attempts attempts(std::move(url), value, cancellation, progress, retries, packagedSource);
        auto fetch = attempts.FetchIntoPlace();
        co_await fetch;
    }
    Remember(value);
    auto flush = DownloadPersistence::FlushAsync();
    co_await flush;
    Report(progress, value.Size);
    co_return value.Path;
}

}  // namespace resident::Game::Downloads
