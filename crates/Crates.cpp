/*
 * Takes the package from version check to loaded asset. Initialising reads the cached version and
 * fetches the server's; a check compares the server's manifests with the cache, and its download
 * installs them. A size query then lists the bundles not yet cached, which a second download
 * fetches. These steps share one State, created on first use and dropped by Dispose(). Their
 * coroutines report through an operation object, yield before they work and hold the State only
 * weakly, so they must look for it again after a wait.
 */
#include "crates/Crates.h"

#include <algorithm>
#include <optional>
#include <set>

#include "crates/AssetStore.h"
#include "crates/ContentPath.h"
#include "crates/CratesAgent.h"
#include "downloads/BeneathFolder.h"
#include "downloads/DownloadObject.h"
#include "downloads/DownloadPersistence.h"
#include "downloads/ResumableDownload.h"
#include "downloads/StartupLoadQueue.h"
#include "host/Errors.h"
#include "host/crypto/Hasher.h"
#include "host/log/Log.h"
#include "host/net/HttpClient.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "host/text/Format.h"

namespace resident::crates {

// Everything one life of the package holds. The store's locator captures this, so a State has to
// stay at its address.
struct Crates::State {
    State() : cancel(std::make_shared<host::CancellationSource>()) {
        assets = std::make_shared<AssetStore>([this](std::string_view path) { return Locate(path); }, cancel->token());
    }
    ~State() {
        // Cancelling comes first, so work that holds the token is told to stop before the assets
        // go.
        cancel->Cancel();
        assets->UnloadAll();
    }

    // The first manifest that has the path wins, so the manifest order of the version file decides
    // when two list the same asset. Don't keep the result across a wait, as LoadManifests may
    // replace the manifests meanwhile.
    const ManifestBundle* Locate(std::string_view path) const {
        for (const auto& manifest : manifests)
            if (const auto* bundle = manifest->FindBundleOf(path)) return bundle;
        return nullptr;
    }

    // Shared so the downloader's agent can tell whether it still exists: the
    // agent's object is destroyed at the end of the frame, after Dispose().
    std::shared_ptr<host::CancellationSource> cancel;
    std::shared_ptr<AssetStore> assets;
    // The version whose manifests have been loaded from the cache, whereas server is the one last
    // accepted from the network and may not be installed yet.
    std::optional<VersionFile> local;
    std::optional<VersionFile> server;
    // Kept exactly as received, because this signed text is what goes into the cache and is parsed
    // with the key again at a later start.
    std::string serverText;
    std::string runtimeVersionFileName;
    std::vector<std::unique_ptr<Manifest>> manifests;
    host::Ref<host::SceneObject> updater;
    host::Ref<host::SceneObject> downloader;
    bool initialized = false;
};

namespace {

constexpr const char* kDisposed = "disposed";
constexpr const char* kOversizedSet = "the sizes of the download set add up past what a file size can hold";

// Sizes come from the server: their sum is checked, never allowed to wrap.
bool AddSize(std::int64_t& total, std::int64_t size) {
    // Negative sizes are turned away separately, since adding one need not overflow: 100 plus -40
    // would quietly lower the total to 60.
    return size >= 0 && !__builtin_add_overflow(total, size, &total);
}

// The engine's package. Shared so that steps in flight hold it weakly: after
// Dispose() (or the engine's end) they find it gone and stop.
struct Package final : host::EngineService {
    explicit Package(host::Engine&) {}
    std::shared_ptr<Crates::State> state;
};

// Looks without creating, so Dispose() and initialized() do not bring a package to life. Null
// means there is no engine or no such service.
Package* FindPackage() {
    auto* engine = host::Engine::TryCurrent();
    return engine ? engine->FindService<Package>() : nullptr;
}

// Creates the State when there is none, which includes the first use after Dispose(); that one
// starts empty.
std::shared_ptr<Crates::State> Shared() {
    auto& package = host::Engine::Current().Service<Package>();
    if (!package.state) package.state = std::make_shared<Crates::State>();
    return package.state;
}

// Not a coroutine: the request's callback must hold the only copy of the
// source. A frame that kept one too would own the source that owns the frame,
// and when the engine ends with the request in flight (the client drops the
// callback unanswered) neither would ever go; with the callback alone, its
// loss abandons the task and the waiting frames are destroyed.
host::Task<std::optional<std::string>> StartFetch(const std::string& url) {
    host::TaskCompletionSource<std::optional<std::string>> done;
    host::net::HttpGetOptions options;
    options.timeout = 30;
    // Asks for the body unencoded, because its size and hash are compared with those recorded.
    options.headers.emplace_back("Accept-Encoding", "identity");
    host::net::HttpClient::Current().Get(url, options, [done](const host::net::HttpResponse* response) {
        // A missing response and a failing status both become an empty optional, so callers handle
        // one kind of failure; a status of 0 passes as an answer.
        if (response && (response->isSuccess() || response->statusCode == 0))
            done.TrySetResult(std::optional<std::string>(response->text));
        else
            done.TrySetResult(std::optional<std::string>());
    });
    return done.task();
}

// The url is taken by value, as the coroutine frame can outlive the caller's string.
host::Task<std::optional<std::string>> FetchText(std::string url) {
    auto answered = StartFetch(url);
    auto text = co_await answered;
    co_return text;
}

// Files of the cache are read and written below its folder without following
// links: a link planted there fails the step instead of reaching outside.
Game::Downloads::BeneathFolder Cache() {
    return Game::Downloads::BeneathFolder(CratesSettings::CacheFolder());
}

std::optional<std::string> ReadText(const std::filesystem::path& path) {
    const auto cache = Cache();
    return cache.ReadWhole(cache.RelativeOf(path));
}

// The size is compared first, so a text of the wrong length is refused without being hashed.
bool Matches(const std::string& text, const ManifestRef& ref) {
    return static_cast<std::int64_t>(text.size()) == ref.size && host::crypto::Md5Hex(text) == ref.hash;
}

// Writes a fresh temporary beside the target and renames it into place, so a
// crash never leaves half a file under the real name.
host::Task<void> Place(const std::filesystem::path& target, const std::string& text) {
    const auto cache = Cache();
    cache.Replace(cache.RelativeOf(target), text);
    // Awaited, so a caller that awaits Place goes on only after the flush has ended.
    auto flush = Game::Downloads::DownloadPersistence::FlushAsync();
    co_await flush;
}

std::filesystem::path VersionFilePath() {
    return ContentPath::Inside(CratesSettings::CacheFolder(), CratesSettings::customVersionFileName.value(),
                               "version file name");
}

// Loads the manifests a version lists from the cache; false when one is
// missing or does not match.
bool LoadManifests(Crates::State& state, const VersionFile& version) {
    // Collected aside and moved into the State only when the whole list has matched, so a missing
    // file or a parse error leaves the current manifests in place.
    std::vector<std::unique_ptr<Manifest>> loaded;
    for (const auto& ref : version.manifests) {
        auto text = ReadText(ContentPath::Inside(CratesSettings::CacheFolder(), ref.file, "manifest file"));
        if (!text || !Matches(*text, ref)) return false;
        loaded.push_back(std::make_unique<Manifest>(Manifest::Parse(*text)));
    }
    state.manifests = std::move(loaded);
    return true;
}

host::SceneObject* MakeAgent(const char* name, Crates::State& state, bool cancelsDownloads) {
    auto* object = host::SceneObject::Create(name);
    host::SceneObject::DontDestroyOnLoad(object);
    auto* agent = object->AddComponent<CratesAgent>();
    // Destroying the downloader object cancels the source that downloads and asset loads share;
    // destroying the updater has no such effect. The callback holds the source weakly, so it does
    // nothing once that is gone.
    if (cancelsDownloads) {
        std::weak_ptr<host::CancellationSource> cancel = state.cancel;
        agent->onDestroyed = [cancel] {
            if (auto source = cancel.lock()) source->Cancel();
        };
    }
    return object;
}

void EnsureAgents(Crates::State& state) {
    if (!host::Engine::TryCurrent()) return;
    if (!state.updater) state.updater = MakeAgent("[Crates] Updater", state, false);
    if (!state.downloader) state.downloader = MakeAgent("[Crates] Downloader", state, true);
}

// The cached version and its manifests, when they are complete and readable.
void ReadCachedVersion(Crates::State& s) {
    std::filesystem::create_directories(CratesSettings::CacheFolder());
    s.runtimeVersionFileName = CratesSettings::customVersionFileName.value();
    auto text = ReadText(VersionFilePath());
    if (!text) return;
    // Without a key the cached text cannot be verified, so it is treated as if no version were
    // installed.
    const auto key = CratesSettings::ContentKey();
    if (!key) return;
    // Invalid data costs only the cached version, and initialising goes on to the server. Other
    // exceptions reach RunInitialize and fail the operation.
    try {
        auto local = VersionFile::ParseSigned(*text, *key);
        if (LoadManifests(s, local)) s.local = std::move(local);
    } catch (const host::InvalidDataError& e) {
        host::Log::Warning(std::string("[Crates] cached version file ignored: ") + e.what());
    }
}

// Held by the coroutine that computes an operation, for its whole body: a
// frame destroyed before the operation finished abandons it. Otherwise a
// coroutine that awaits the operation while holding it would keep the
// operation, and the operation its waiter, alive for good.
class AbandonUnfinished {
public:
    explicit AbandonUnfinished(std::shared_ptr<CratesOperation> op) : op_(std::move(op)) {}
    AbandonUnfinished(const AbandonUnfinished&) = delete;
    AbandonUnfinished& operator=(const AbandonUnfinished&) = delete;
    // Has no effect after Finish, because Abandon returns at once when the operation is done.
    ~AbandonUnfinished() { op_->Abandon(); }

private:
    std::shared_ptr<CratesOperation> op_;
};

host::Task<void> RunInitialize(std::shared_ptr<CratesOperation> op, std::weak_ptr<Crates::State> package) {
    const AbandonUnfinished owner(op);
    // Work starts only after this wait, so the caller holds the operation before it can finish.
    auto later = host::Yield();
    co_await later;
    try {
        // The strong reference ends with this statement. Held across the fetch below, it would
        // keep the State alive after Dispose().
        if (auto s = package.lock())
            ReadCachedVersion(*s);
        else
            co_return op->Finish(false, kDisposed);
        op->progress = 0.5f;
        auto fetch = FetchText(CratesSettings::UrlOf(CratesSettings::customVersionFileName.value()));
        auto serverText = co_await fetch;
        auto s = package.lock();
        if (!s) co_return op->Finish(false, kDisposed);
        if (!serverText) co_return op->Finish(false, "the server's version file could not be fetched");
        const auto key = CratesSettings::ContentKey();
        if (!key) co_return op->Finish(false, "the application folder holds no content key (GameMain.pub)");
        // Parsed into a local first. With an installed timestamp of 200, a server version of 100
        // is refused unless rollback is allowed, while 200 or more passes; with nothing installed
        // there is nothing to compare.
        auto server = VersionFile::ParseSigned(*serverText, *key);
        // A server that serves old files must not take the client back.
        if (s->local && server.timestamp < s->local->timestamp && !CratesSettings::AllowRollback())
            co_return op->Finish(false, "the server's version " + server.version + " is older than the installed " +
                                            s->local->version + "; rollback is not allowed");
        // Reached only when the checks have passed, so a refused version leaves the State's
        // earlier server values untouched. Text and parsed version are set together because
        // RunManifestDownload installs them as a pair.
        s->server = std::move(server);
        s->serverText = std::move(*serverText);
        s->initialized = true;
        CratesSettings::Log("versions initialised: local " + (s->local ? s->local->version : std::string("none")) +
                            ", server " + s->server->version);
        op->Finish(true);
    } catch (const std::exception& e) {
        op->Finish(false, e.what());
    }
}

// A check that finds its package disposed fails as one without versions.
host::Task<void> RunCheck(std::shared_ptr<CheckUpdateOperation> op, std::weak_ptr<const Crates::State> package) {
    const AbandonUnfinished owner(op);
    auto later = host::Yield();
    co_await later;
    auto s = package.lock();
    if (!s || !s->server) co_return op->Finish(false, "versions are not initialised");
    try {
        // Looks at the files themselves instead of comparing versions, so a missing or damaged
        // manifest is reported as changed even when the local and server versions agree.
        for (const auto& ref : s->server->manifests) {
            auto text = ReadText(ContentPath::Inside(CratesSettings::CacheFolder(), ref.file, "manifest file"));
            if (!text || !Matches(*text, ref)) op->changedManifests.push_back(ref.name);
        }
    } catch (const std::exception& e) {
        co_return op->Finish(false, e.what());
    }
    op->Finish(true);
}

host::Task<void> RunManifestDownload(std::shared_ptr<CratesOperation> op, std::weak_ptr<Crates::State> package) {
    const AbandonUnfinished owner(op);
    auto later = host::Yield();
    co_await later;
    try {
        // Copies, because the waits below can outlast the State, and another initialisation may
        // replace its server version meanwhile.
        std::optional<VersionFile> server;
        std::string serverText;
        if (auto s = package.lock()) {
            server = s->server;
            serverText = s->serverText;
        } else {
            co_return op->Finish(false, kDisposed);
        }
        if (!server) throw host::InvalidOperationError("versions are not initialised");
        const auto count = static_cast<float>(server->manifests.size());
        float done = 0;
        for (const auto& ref : server->manifests) {
            const auto target = ContentPath::Inside(CratesSettings::CacheFolder(), ref.file, "manifest file");
            // A cached manifest that matches is not fetched again, so a run repeated after a
            // failure requests just what is still missing.
            auto cached = ReadText(target);
            if (!cached || !Matches(*cached, ref)) {
                auto fetch = FetchText(CratesSettings::UrlOf(ref.file));
                auto text = co_await fetch;
                // Checked after the wait, so a disposed package does not start writing this
                // manifest.
                if (package.expired()) co_return op->Finish(false, kDisposed);
                if (!text) throw host::IoError("manifest " + ref.file + " could not be fetched");
                if (!Matches(*text, ref))
                    throw host::InvalidDataError("manifest " + ref.file + " does not match its version file");
                // The result is dropped; parsing here makes a malformed manifest throw before it
                // reaches the cache.
                Manifest::Parse(*text);
                auto place = Place(target, *text);
                co_await place;
            }
            // Cached and fetched manifests count alike: with four of them, progress goes 0.25,
            // 0.5, 0.75, 1.
            op->progress = ++done / std::max(count, 1.0f);
        }
        // The version file is written after its manifests, so a run that fails earlier does not
        // leave a cached version naming files that never arrived.
        auto place = Place(VersionFilePath(), serverText);
        co_await place;
        auto s = package.lock();
        if (!s) co_return op->Finish(false, kDisposed);
        // Reads the manifests back from disk, as a later start will, and makes the version current
        // only when they match.
        if (!LoadManifests(*s, *server)) throw host::IoError("downloaded manifests are not in the cache");
        s->local = std::move(server);
        s->runtimeVersionFileName = CratesSettings::customVersionFileName.value();
        op->Finish(true);
    } catch (const std::exception& e) {
        op->Finish(false, e.what());
    }
}

host::Task<void> FetchOne(std::shared_ptr<DownloadOperation> op, std::size_t index,
                          DownloadSizeOperation::Updated updated, host::CancellationToken token,
                          std::shared_ptr<std::string> firstError) {
    const DownloadFile file = op->files[index];
    // A failure is logged and noted instead of thrown, so the other files go on. Only the first
    // one becomes the operation's error.
    try {
        const auto target = ContentPath::Inside(CratesSettings::CacheFolder(), file.file, "bundle file");
        Game::Downloads::DownloadObject object(target.string(), file.size, file.hash, false, true,
                                               CratesSettings::CacheFolder().string());
        auto progress = [op, index, updated](std::int64_t bytes) {
            auto& entry = op->files[index];
            // The reported bytes are taken as the file's total so far, so just the difference is
            // added. Going from 300 to 500 adds 200, and a report of 0 after that takes the 500
            // off again.
            op->downloadedBytes += bytes - entry.downloadedSize;
            entry.downloadedSize = bytes;
            // A set of total size 0 counts as complete, which also avoids dividing by zero.
            op->progress = op->totalSize > 0 ? static_cast<float>(op->downloadedBytes) / op->totalSize : 1.0f;
            if (updated) updated(*op);
        };
        const int retries = std::max(0, CratesSettings::failedTryAgain.value());
        auto download = Game::Downloads::ResumableDownload::GetAsync(CratesSettings::UrlOf(file.file), object, token,
                                                                     progress, retries, false);
        co_await download;
        CratesSettings::Log("downloaded " + file.file);
    } catch (const std::exception& e) {
        host::Log::Warning("[Crates] " + file.file + ": " + e.what());
        if (firstError->empty()) *firstError = file.file + ": " + e.what();
    }
}

host::Task<void> RunDownload(std::shared_ptr<DownloadOperation> op, DownloadSizeOperation::Updated updated,
                             std::weak_ptr<const Crates::State> package) {
    const AbandonUnfinished owner(op);
    auto later = host::Yield();
    co_await later;
    // Only the token is kept from the State, so the downloads can still be cancelled by its
    // destructor without holding it alive.
    host::CancellationToken token;
    if (auto s = package.lock())
        token = s->cancel->token();
    else
        co_return op->Finish(false, kDisposed);
    auto firstError = std::make_shared<std::string>();
    // Clamped to at least one, so a setting of zero or below still lets files through.
    Kestrel::Utility::Tools::StartupLoadQueue queue(std::max(1, CratesSettings::downloadingMaxNumber.value()));
    std::vector<host::Task<void>> jobs;
    for (std::size_t i = 0; i < op->files.size(); ++i)
        jobs.push_back(
            queue.Enqueue([op, i, updated, token, firstError] { return FetchOne(op, i, updated, token, firstError); }));
    // Waiting goes on after a job has failed, so the operation does not finish while other
    // downloads still write to it.
    for (auto& job : jobs) {
        try {
            co_await job;
        } catch (const std::exception& e) {
            if (firstError->empty()) *firstError = e.what();
        }
    }
    // One last report before Finish, so a set without files gets a callback too; the callback
    // still sees an unfinished operation.
    if (updated) updated(*op);
    op->Finish(firstError->empty(), *firstError);
}

}  // namespace

// The first outcome stands, and later calls return at once. Error and status are set before done_
// is resolved, so a waiter that wakes up reads the final values. A failure leaves progress where
// it was.
void CratesOperation::Finish(bool success, std::string why) {
    if (isDone()) return;
    error = std::move(why);
    if (success) progress = 1;
    status = success ? EOperationStatus::Succeed : EOperationStatus::Failed;
    if (!success && !error.empty()) CratesSettings::Log("operation failed: " + error);
    done_.TrySetResult();
}

// Gives code that polls a failed status, but abandons the task instead of resolving it as Finish
// does.
void CratesOperation::Abandon() {
    if (isDone()) return;
    error = kDisposed;
    status = EOperationStatus::Failed;
    done_.Abandon();
}

std::shared_ptr<CratesOperation> CheckUpdateOperation::Download() {
    auto op = std::make_shared<CratesOperation>();
    // The coroutine has its own share of the operation, so it runs on even if the caller drops the
    // returned pointer.
    RunManifestDownload(op, Shared()).Forget();
    return op;
}

std::shared_ptr<DownloadOperation> DownloadSizeOperation::DownloadAsync(Updated updated) {
    auto op = std::make_shared<DownloadOperation>();
    // Several changes can name one file, which is fetched and counted once: two entries for the
    // same 50-byte file give a total of 50.
    std::set<std::string, std::less<>> seen;
    for (const auto& change : changes) {
        if (!seen.insert(change.file).second) continue;
        op->files.push_back({change.name, change.file, change.size, change.hash, 0});
        if (!AddSize(op->totalSize, change.size)) {
            // The operation comes back already failed and no download is started.
            op->Finish(false, kOversizedSet);
            return op;
        }
    }
    RunDownload(op, std::move(updated), Shared()).Forget();
    return op;
}

// The reference does not own the State; the service does. It must not be used after Dispose().
Crates::State& Crates::state() {
    return *Shared();
}

AssetStore& Crates::store() {
    return *state().assets;
}

std::shared_ptr<CratesOperation> Crates::InitializeAsync() {
    auto package = Shared();
    EnsureAgents(*package);
    auto op = std::make_shared<CratesOperation>();
    RunInitialize(op, package).Forget();
    return op;
}

std::shared_ptr<CheckUpdateOperation> Crates::CheckUpdateAsync() {
    auto op = std::make_shared<CheckUpdateOperation>();
    RunCheck(op, Shared()).Forget();
    return op;
}

// The pointers refer to manifests owned by the State and become invalid when LoadManifests
// replaces them or the State is destroyed.
std::vector<const Manifest*> Crates::Manifests() {
    std::vector<const Manifest*> out;
    for (const auto& manifest : state().manifests) out.push_back(manifest.get());
    return out;
}

std::shared_ptr<DownloadSizeOperation> Crates::GetDownloadSizeAsync(const std::vector<std::string>& manifestNames) {
    auto op = std::make_shared<DownloadSizeOperation>();
    std::set<std::string, std::less<>> seen;
    for (const auto* manifest : Manifests()) {
        if (std::find(manifestNames.begin(), manifestNames.end(), manifest->name) == manifestNames.end()) continue;
        for (const auto& bundle : manifest->bundles) {
            // Skips what is cached already and what another chosen manifest has contributed, so
            // downloadSize is the number of bytes still to fetch.
            if (AssetStore::IsCached(bundle) || !seen.insert(bundle.file).second) continue;
            op->changes.push_back(bundle);
            if (!AddSize(op->downloadSize, bundle.size)) {
                // Cleared so that DownloadAsync on this failed operation finds nothing to fetch.
                op->changes.clear();
                op->Finish(false, kOversizedSet);
                return op;
            }
        }
    }
    // No coroutine stands behind this operation, so it is already finished when the caller
    // receives it.
    op->Finish(true);
    return op;
}

AssetHandlePtr Crates::LoadAsset(const std::string& path, AssetType) {
    return store().Load(path);
}

AssetHandlePtr Crates::LoadAssetAsync(const std::string& path, AssetType) {
    return store().LoadAsync(path);
}

bool Crates::Contains(std::string_view path) {
    return state().Locate(path) != nullptr;
}

void Crates::UnloadAllAssetBundles(bool) {
    store().UnloadAll();
}

std::shared_ptr<CratesOperation> Crates::UnloadUnusedAssets() {
    // Bundles close as soon as nothing of them is referenced, so there is
    // nothing left to sweep; the operation still ends in a later frame.
    auto op = std::make_shared<CratesOperation>();
    // The operation is passed as a parameter, not captured: captures live in the lambda object,
    // which is gone after this statement, while parameters are copied into the coroutine's frame.
    [](std::shared_ptr<CratesOperation> o) -> host::Task<void> {
        const AbandonUnfinished owner(o);
        auto later = host::Yield();
        co_await later;
        o->Finish(true);
    }(op)
                                                  .Forget();
    return op;
}

void Crates::Dispose() {
    auto* package = FindPackage();
    if (!package || !package->state) return;
    // Copied out first, because the reset that follows can destroy the State holding them.
    auto updater = package->state->updater;
    auto downloader = package->state->downloader;
    package->state.reset();
    if (auto* o = updater.get()) host::Object::Destroy(o);
    if (auto* o = downloader.get()) host::Object::Destroy(o);
}

// Tells the installed version, so the result stays empty while only the server's version is known.
std::string Crates::ManifestsVersion() {
    auto& s = state();
    return s.local ? s.local->version : std::string();
}

std::int64_t Crates::VersionTimestamp() {
    auto& s = state();
    return s.local ? s.local->timestamp : 0;
}

std::string Crates::RuntimeVersionFileName() {
    return state().runtimeVersionFileName;
}

bool Crates::initialized() {
    auto* package = FindPackage();
    return package && package->state && package->state->initialized;
}

host::SceneObject* Crates::updater() {
    return state().updater.get();
}

host::SceneObject* Crates::downloader() {
    return state().downloader.get();
}

// Uses the largest 1024-based unit that fits: 1536 is divided by 1024 and shown as 1.5 KB, while
// 1023 stays in bytes. Zero fits no unit and is answered up front; negative values fit none either
// and reach the last line as plain bytes.
std::string Crates::FormatBytes(std::int64_t bytes) {
    if (bytes == 0) return "0 B";
    struct Unit {
        std::int64_t size;
        const char* name;
    };
    static constexpr Unit kUnits[] = {{1LL << 30, "GB"}, {1LL << 20, "MB"}, {1LL << 10, "KB"}, {1, "B"}};
    for (const auto& unit : kUnits)
        if (bytes >= unit.size)
            return host::Format("{0:##.##} {1}", static_cast<double>(bytes) / static_cast<double>(unit.size),
                                unit.name);
    return host::Format("{0:##.##} {1}", static_cast<double>(bytes), "B");
}

}  // namespace resident::crates
