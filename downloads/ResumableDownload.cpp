#include "downloads/ResumableDownload.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "downloads/DownloadPersistence.h"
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
    explicit ActiveGuard(std::string path)
        : paths_(ResumableDownload::Active.value()), path_(std::move(path)) {}
    ~ActiveGuard() {
        if (auto paths = paths_.lock()) paths->erase(path_);
    }
    ActiveGuard(const ActiveGuard&) = delete;
    ActiveGuard& operator=(const ActiveGuard&) = delete;

private:
    std::weak_ptr<host::IgnoreCaseSet> paths_;
    std::string path_;
};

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
    const bool isHttp = host::StartsWithIgnoreCase(url, "https://") || host::StartsWithIgnoreCase(url, "http://");
    const bool allowResume = isHttp && !packagedSource;

    while (!Active->insert(value.Path).second) {
        auto frame = host::NextFrame(cancellation);
        co_await frame;
    }
    ActiveGuard guard(value.Path);

    cancellation.ThrowIfCancellationRequested();
    if (value.Verify(value.Path)) {
        auto flush = DownloadPersistence::FlushAsync();
        co_await flush;
        Report(progress, value.Size);
        co_return value.Path;
    }

    ResumableFile file(value);
    std::int32_t failures = 0;
    bool full = !allowResume;
    cancellation.ThrowIfCancellationRequested();

    for (;;) {
        std::exception_ptr error;
        try {
            if (value.Verify(value.Path)) {
                auto flush = DownloadPersistence::FlushAsync();
                co_await flush;
                Report(progress, value.Size);
                co_return value.Path;
            }
            if (file.Length() == value.Size) {
                file.Commit();
                auto flush = DownloadPersistence::FlushAsync();
                co_await flush;
                Report(progress, value.Size);
                co_return value.Path;
            }
            const std::int64_t start = full ? 0 : file.Length();
            const std::int64_t end = std::min(value.Size - 1, start + ChunkBytes - 1);
            Report(progress, std::min(file.Length(), value.Size - 1));

            auto request = host::net::WebRequest::Get(url);
            auto handler = std::make_unique<FileDownloadHandler>(*request, file, start, end, isHttp, allowResume);
            request->SetReceiver(handler.get());
            request->timeout = kTimeoutSeconds;
            if (isHttp) request->SetRequestHeader("Accept-Encoding", "identity");
            if (!full) request->SetRequestHeader("Range", "bytes=" + std::to_string(start) + "-" + std::to_string(end));
            request->SendWebRequest();

            std::exception_ptr attemptError;
            try {
                while (!request->isDone()) {
                    cancellation.ThrowIfCancellationRequested();
                    Report(progress, std::min(file.AvailableBytes(), value.Size - 1));
                    auto frame = host::NextFrame(cancellation);
                    co_await frame;
                }
                cancellation.ThrowIfCancellationRequested();
                handler->EnsureHeaders();
                if (handler->Failure) std::rethrow_exception(handler->Failure);
                const bool success = request->result() == host::net::WebRequestResult::Success;
                file.End(success);
                if (!success)
                    throw host::IoError("下载连接未完成: HTTP " + std::to_string(request->responseCode()));
            } catch (...) {
                attemptError = std::current_exception();
            }

            if (!request->isDone()) request->Abort();
            file.End(false);
            auto flush = DownloadPersistence::FlushAsync();
            co_await flush;
            handler.reset();
            request.reset();
            if (attemptError) std::rethrow_exception(attemptError);
            continue;
        } catch (...) {
            error = std::current_exception();
        }

        if (IsCancellation(error)) std::rethrow_exception(error);
        if (IsRangeError(error) && isHttp) {
            file.Reset();
            auto flush = DownloadPersistence::FlushAsync();
            co_await flush;
            full = true;
        }
        ++failures;
        if (failures > retries) std::rethrow_exception(error);
        auto backOff = host::Delay(failures * kBackOffSeconds, host::TimeBase::Game, cancellation);
        co_await backOff;
        cancellation.ThrowIfCancellationRequested();
    }
}

}  // namespace resident::Game::Downloads
