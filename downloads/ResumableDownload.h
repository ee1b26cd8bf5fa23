#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "downloads/DownloadObject.h"
#include "downloads/PartDigest.h"
#include "host/net/DownloadReceiver.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "host/tasks/Cancellation.h"
#include "host/tasks/Task.h"
#include "host/text/IgnoreCase.h"

namespace resident {

namespace host::net {
class WebRequest;
}

namespace Game::Downloads {

class ResumableFile;

// The target paths with a download running in the engine. Shared, so that a
// download's frame, destroyed when the engine shuts down after this service,
// can tell that the set is already gone.
struct ActiveDownloads final : host::EngineService {
    explicit ActiveDownloads(host::Engine&) {}
    std::shared_ptr<host::IgnoreCaseSet> paths = std::make_shared<host::IgnoreCaseSet>();
    // Targets this engine verified, by path: what they were verified as
    // (part path, which keys size, digest and header) and their fingerprint
    // then. Such a file, unchanged since, is known good without a read.
    std::map<std::string, std::pair<std::string, FileFingerprint>> verified;
};

// Fetches one file of known size and digest in ranges of at most ChunkBytes,
// so that an interrupted download continues where it stopped — later in the
// run or after a restart — and the file appears at its path only once its
// digest has been checked.
class ResumableDownload {
public:
    static constexpr std::int32_t ChunkBytes = 1048576;

    // Target paths with a download running in this engine; a second call for
    // the same target waits until the first has finished.
    static inline host::ServiceSlot<ActiveDownloads, &ActiveDownloads::paths> Active;

    using ProgressCallback = std::function<void(std::int64_t)>;

    // The running engine's targets known good (ActiveDownloads::verified).
    static std::map<std::string, std::pair<std::string, FileFingerprint>>& Verified();

    // Completes with value.Path once the file there verifies. Fails with the
    // last error after more than `retries` failed attempts, or at once when
    // cancelled (the partial data stays for the next call).
    static host::Task<std::string> GetAsync(std::string url, DownloadObject value, host::CancellationToken cancellation,
                                            ProgressCallback progress, std::int32_t retries, bool packagedSource);

    // Calls `callback(bytes)` when set; what the callback throws is logged and dropped.
    static void Report(const ProgressCallback& callback, std::int64_t bytes);

    // Receives one request's body into the resumable file, checking the
    // response headers before the first byte is written.
    class FileDownloadHandler final : public host::net::DownloadReceiver {
    public:
        static constexpr int kReceiveBufferBytes = 65536;

        FileDownloadHandler(host::net::WebRequest& request, ResumableFile& file, std::int64_t offset, std::int64_t end,
                            bool isHttp, bool allowResume);

        // Checks the headers once, also when the body turns out empty.
        void EnsureHeaders();
        bool ReceiveData(const std::uint8_t* data, int length) override;

        host::net::WebRequest& request;
        ResumableFile& file;
        const std::int64_t offset;
        const std::int64_t end;
        const bool isHttp;
        const bool allowResume;
        bool begun = false;
        std::exception_ptr Failure;
    };
};

}  // namespace Game::Downloads

}  // namespace resident
