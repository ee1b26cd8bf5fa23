#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crates/Manifest.h"
#include "host/tasks/Task.h"
#include "host/tasks/TaskCompletionSource.h"

namespace resident::crates {

enum class EOperationStatus { None = 0, Processing = 1, Succeed = 2, Failed = 3 };

// An awaitable step of the package. It ends in a later update phase with
// `status` Succeed (2) or Failed (3) and never faults; `error` says why it failed.
class CratesOperation {
public:
    virtual ~CratesOperation() = default;
    EOperationStatus status = EOperationStatus::Processing;
    float progress = 0;
    std::string error;

    bool isDone() const { return status == EOperationStatus::Succeed || status == EOperationStatus::Failed; }
    bool succeeded() const { return status == EOperationStatus::Succeed; }
    host::Task<void> Task() const { return done_.task(); }

    void Finish(bool success, std::string why = {});
    // The coroutine computing the operation went away before it finished
    // (the engine ended): it fails as disposed, and a coroutine waiting for
    // it is destroyed without resuming, never woken during the teardown.
    void Abandon();

private:
    host::TaskCompletionSource<void> done_;
};

// The version check: which manifest files of the server's version are not
// in the cache yet. Download() fetches them and makes that version current.
class CheckUpdateOperation final : public CratesOperation {
public:
    std::vector<std::string> changedManifests;
    std::shared_ptr<CratesOperation> Download();
};

// One bundle of a download, with what its file must be once fetched.
struct DownloadFile {
    std::string name;
    std::string file;
    std::int64_t size = 0;
    // The payload digest the manifest lists (lower-case MD5).
    std::string hash;
    std::int64_t downloadedSize = 0;
};

class DownloadOperation final : public CratesOperation {
public:
    std::int64_t totalSize = 0;
    std::int64_t downloadedBytes = 0;
    std::vector<DownloadFile> files;
};

class DownloadSizeOperation final : public CratesOperation {
public:
    std::vector<ManifestBundle> changes;
    std::int64_t downloadSize = 0;
    using Updated = std::function<void(const DownloadOperation&)>;
    // Fetches every changed bundle through resumable range downloads, a few
    // at a time; `updated` is called as bytes arrive.
    std::shared_ptr<DownloadOperation> DownloadAsync(Updated updated = {});
};

}  // namespace resident::crates
