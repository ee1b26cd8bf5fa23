/*
 * Loads assets out of bundle files and shares them by path. Load() and LoadAsync() hand out
 * handles and meet in Complete(), which opens the bundle and acquires the asset; the asynchronous
 * path may first download the bundle. Two counts work together: a handle counts its users, while a
 * slot counts the successful handle load and the assets that depend on it. The last release of a
 * handle comes back through OnLastRelease(), which frees slots and closes a bundle with none left.
 * The store must be owned by a shared_ptr, because handles and running loads reach it through
 * weak_from_this().
 */
#include "crates/AssetStore.h"

#include "crates/ContentPath.h"
#include "crates/CratesSettings.h"
#include "downloads/BeneathFolder.h"
#include "downloads/DownloadObject.h"
#include "downloads/ResumableDownload.h"
#include "host/Errors.h"
#include "host/log/Log.h"
#include "host/tasks/FrameWaits.h"

namespace resident::crates {

namespace {

// Retries of a bundle fetched on load; a download of changed content uses
// the configured count instead.
constexpr int kRetriesOnLoad = 3;

// Bundles are read below the cache folder without following links.
host::crypto::ByteVector ReadFile(const std::filesystem::path& path) {
    const Game::Downloads::BeneathFolder cache(CratesSettings::CacheFolder());
    auto text = cache.ReadWhole(cache.RelativeOf(path));
    if (!text) throw host::IoError("cannot open bundle " + path.string());
    return host::crypto::ByteVector(text->begin(), text->end());
}

}  // namespace

class AssetStore::Context final : public AssetLoadContext {
public:
    Context(AssetStore& store, Bundle& bundle, Slot& slot, std::string path)
        : AssetLoadContext(std::move(path)), store_(store), bundle_(bundle), slot_(slot) {}

    host::Object* LoadDependency(std::string_view dependency) override {
        host::Object* object = store_.Acquire(bundle_, dependency);
        // Recorded after Acquire() has succeeded, so the list names just the references that must
        // be given back.
        slot_.dependencies.emplace_back(dependency);
        return object;
    }

private:
    AssetStore& store_;
    Bundle& bundle_;
    Slot& slot_;
};

AssetStore::AssetStore(Locator locate, host::CancellationToken cancellation)
    : locate_(std::move(locate)), cancellation_(std::move(cancellation)) {}

AssetStore::~AssetStore() {
    UnloadAll();
}

std::filesystem::path AssetStore::CachePathOf(const ManifestBundle& bundle) {
    return ContentPath::Inside(CratesSettings::CacheFolder(), bundle.file, "bundle file");
}

bool AssetStore::IsCached(const ManifestBundle& bundle) {
    const auto path = CachePathOf(bundle);
    // A bundle that cannot be looked at (a link in its place) counts as not
    // downloaded; fetching it then fails with the refusal.
    try {
        const Game::Downloads::BeneathFolder cache(CratesSettings::CacheFolder());
        const auto size = cache.SizeOf(cache.RelativeOf(path));
        // The cheap test comes first: a missing or partly written file is turned down here without
        // reading its contents.
        if (!size || *size != bundle.size) return false;
        if (CratesSettings::verifyMode == VerifyMode::Size) return true;
        return Game::Downloads::DownloadObject(path.string(), bundle.size, bundle.hash, false, true,
                                               cache.Root().string())
            .Verify(path.string());
    } catch (const host::IoError& e) {
        host::Log::Warning("[Crates] " + bundle.file + ": " + e.what());
        return false;
    }
}

AssetHandlePtr AssetStore::Load(const std::string& path) {
    const ManifestBundle* bundle = locate_(path);
    if (auto it = handles_.find(path); it != handles_.end()) {
        AssetHandlePtr shared = it->second;
        // A new handle starts with one reference, so a second load of the same path makes it two,
        // and both callers must release.
        shared->AddReference();
        // A synchronous load finishes a running asynchronous one of the same
        // asset instead of loading it twice.
        if (!shared->isDone()) {
            // The asynchronous load still pending for this handle finds it done when it resumes,
            // and stops there.
            if (bundle && IsCached(*bundle))
                Complete(shared, *bundle);
            else
                Abort(shared, "bundle of " + path + " is not downloaded");
        }
        return shared;
    }
    // The handles that fail just below are not entered in handles_, so a later load of the path
    // tries again instead of sharing the failure.
    auto handle = std::make_shared<AssetHandle>(weak_from_this(), path);
    if (!bundle) {
        handle->Fail("no bundle holds " + path);
    } else if (!IsCached(*bundle)) {
        handle->Fail("bundle " + bundle->file + " is not downloaded");
    } else {
        handles_.emplace(path, handle);
        Complete(handle, *bundle);
    }
    return handle;
}

AssetHandlePtr AssetStore::LoadAsync(const std::string& path) {
    if (auto it = handles_.find(path); it != handles_.end()) {
        it->second->AddReference();
        return it->second;
    }
    auto handle = std::make_shared<AssetHandle>(weak_from_this(), path);
    const ManifestBundle* bundle = locate_(path);
    if (!bundle) {
        handle->Fail("no bundle holds " + path);
        return handle;
    }
    // Registered before the work starts, so loads made in the meantime join this handle.
    handles_.emplace(path, handle);
    RunAsync(handle, *bundle).Forget();
    return handle;
}

// The bundle is taken by value because the coroutine outlives the call, and the entry that locate_
// pointed to need not last that long.
host::Task<void> AssetStore::RunAsync(AssetHandlePtr handle, const ManifestBundle bundle) {
    std::weak_ptr<AssetStore> self = weak_from_this();
    // Loads end in a later update phase, never inside the call that started them.
    auto later = host::Yield();
    co_await later;
    // Checked after each wait: meanwhile the store may have gone, the last user may have released
    // the handle, or a synchronous Load() may have finished it. The store is tested first, since
    // what follows uses its members.
    if (self.expired() || !handle->isValid() || handle->isDone()) co_return;
    if (!IsCached(bundle)) {
        if (!CratesSettings::autoUpdate) {
            Abort(handle, "bundle " + bundle.file + " is not downloaded");
            co_return;
        }
        auto fetch = Fetch(bundle, handle);
        const std::string error = co_await fetch;
        if (self.expired() || !handle->isValid() || handle->isDone()) co_return;
        if (!error.empty()) {
            Abort(handle, error);
            co_return;
        }
    }
    Complete(handle, bundle);
}

// Reports a failed or cancelled download as text, with an empty string for success. The reference
// to the bundle stays good because RunAsync() holds the copy in its frame while it waits.
host::Task<std::string> AssetStore::Fetch(const ManifestBundle& bundle, AssetHandlePtr handle) {
    const auto target = CachePathOf(bundle);
    std::filesystem::create_directories(target.parent_path());
    CratesSettings::Log("fetch " + bundle.file + " on load");
    try {
        Game::Downloads::DownloadObject object(target.string(), bundle.size, bundle.hash, false, true);
        const auto size = bundle.size;
        auto download = Game::Downloads::ResumableDownload::GetAsync(
            CratesSettings::UrlOf(bundle.file), object, cancellation_,
            [handle, size](std::int64_t bytes) {
                // The download fills the first nine tenths: 50 of 100 bytes show as 0.45. The
                // handle reports 1 once loading has ended.
                handle->progress_ = 0.9f * static_cast<float>(bytes) / static_cast<float>(size);
            },
            kRetriesOnLoad, false);
        co_await download;
        co_return std::string();
    } catch (const host::OperationCanceledError&) {
        co_return std::string("canceled");
    } catch (const std::exception& e) {
        co_return std::string("bundle ") + bundle.file + " could not be fetched: " + e.what();
    }
}

void AssetStore::Abort(const AssetHandlePtr& handle, std::string error) {
    // The path may belong to a newer handle by now, hence the comparison. Erasing comes before
    // Fail(), so a waiter that loads the path again from inside that call gets a fresh handle.
    if (auto it = handles_.find(handle->path()); it != handles_.end() && it->second == handle) handles_.erase(it);
    handle->Fail(std::move(error));
}

void AssetStore::Complete(const AssetHandlePtr& handle, const ManifestBundle& info) {
    host::Object* object = nullptr;
    try {
        Bundle& bundle = Open(info);
        object = Acquire(bundle, handle->path());
    } catch (const std::exception& e) {
        // A bundle opened just for this failed load is closed again, while one with other assets
        // in use stays open.
        if (auto it = bundles_.find(info.file); it != bundles_.end() && it->second->slots.empty()) bundles_.erase(it);
        host::Log::Error("[Crates] " + handle->path() + ": " + e.what());
        return Abort(handle, e.what());
    }
    // Must be set before Succeed(): a waiter may release the handle inside that call, and
    // OnLastRelease() finds the bundle through this entry.
    owners_.insert_or_assign(handle->path(), info.file);
    // Last: whoever waits resumes inside this call and may release at once.
    handle->Succeed(object);
}

AssetStore::Bundle& AssetStore::Open(const ManifestBundle& info) {
    if (auto it = bundles_.find(info.file); it != bundles_.end()) return *it->second;
    auto bundle = std::make_unique<Bundle>();
    bundle->info = info;
    bundle->bytes = ReadFile(CachePathOf(info));
    bundle->table = BundleFile::ReadTable(bundle->bytes);
    // Checked before the bundle enters bundles_, so one that does not match its manifest is not
    // kept for later loads.
    if (BundleFile::HeaderDigest(bundle->bytes) != info.hash)
        throw host::InvalidDataError("bundle " + info.file + " is not the one its manifest lists");
    CratesSettings::Log("open " + info.file);
    // The map holds a pointer to the bundle, so the returned reference survives other bundles
    // being added and ends when this one is erased.
    return *bundles_.emplace(info.file, std::move(bundle)).first->second;
}

// Returns the asset with one more reference on its slot, loading it on first use. Loaders call
// back into this through Context, so it can recurse, for instance from a sprite to its atlas.
host::Object* AssetStore::Acquire(Bundle& bundle, std::string_view path) {
    if (auto it = bundle.slots.find(path); it != bundle.slots.end()) {
        ++it->second.refs;
        return it->second.loaded.object;
    }
    const BundleEntry* entry = nullptr;
    for (const auto& e : bundle.table.entries)
        if (e.path == path) entry = &e;
    if (!entry) throw host::InvalidDataError("bundle " + bundle.info.file + " has no asset " + std::string(path));
    const AssetLoaders::Loader* loader = AssetLoaders::Find(entry->type);
    if (!loader) throw host::InvalidDataError("asset " + entry->path + " has unknown type " + entry->type);
    // A slot is entered after its load ends, so a cycle would otherwise recurse without end. If a
    // needs b and b needs a, the inner request for a finds its path already in the set and throws.
    if (!loading_.insert(entry->path).second)
        throw host::InvalidDataError("asset " + entry->path + " depends on itself");
    Slot slot;
    try {
        Context context(*this, bundle, slot, entry->path);
        const auto data =
            host::crypto::ByteSpan(bundle.bytes).subspan(bundle.table.dataStart + entry->offset, entry->size);
        slot.loaded = (*loader)(data, context);
    } catch (...) {
        loading_.erase(entry->path);
        // Dependencies acquired before the failure are returned here, as the slot that lists them
        // will not reach the bundle.
        for (const auto& dependency : slot.dependencies) ReleaseSlot(bundle, dependency);
        throw;
    }
    loading_.erase(entry->path);
    if (!slot.loaded.object) throw host::InvalidDataError("asset " + entry->path + " loaded as nothing");
    slot.refs = 1;
    return bundle.slots.emplace(entry->path, std::move(slot)).first->second.loaded.object;
}

void AssetStore::ReleaseSlot(Bundle& bundle, const std::string& path) {
    auto it = bundle.slots.find(path);
    // An atlas loaded directly and used by two sprites has three references, and goes when the
    // third is returned.
    if (it == bundle.slots.end() || --it->second.refs > 0) return;
    // Taken out of the map before anything is destroyed, so the recursive releases below work on a
    // map without this entry.
    Slot slot = std::move(it->second);
    bundle.slots.erase(it);
    if (slot.loaded.owned) host::Object::DestroyImmediate(slot.loaded.owned.get());
    // Frees the object before its dependencies, so a dependent asset is gone before what it was
    // built on.
    slot.loaded = {};
    for (const auto& dependency : slot.dependencies) ReleaseSlot(bundle, dependency);
}

void AssetStore::OnLastRelease(AssetHandle& handle) {
    if (auto it = handles_.find(handle.path()); it != handles_.end() && it->second.get() == &handle) handles_.erase(it);
    // A handle that is loading or has failed holds no slot, so there is nothing more to return.
    if (handle.status() != HandleStatus::Succeeded) return;
    auto owner = owners_.find(handle.path());
    if (owner == owners_.end()) return;
    // Looked up before the owner entry is erased, because the file name is stored in that entry.
    auto bundle = bundles_.find(owner->second);
    owners_.erase(owner);
    if (bundle == bundles_.end()) return;
    ReleaseSlot(*bundle->second, handle.path());
    if (bundle->second->slots.empty()) {
        CratesSettings::Log("close " + bundle->first);
        bundles_.erase(bundle);
    }
}

void AssetStore::UnloadAll() {
    // Moved out first, because Invalidate() can wake waiters whose code may call the store and
    // change handles_ during the walk.
    auto handles = std::move(handles_);
    handles_.clear();
    for (auto& [path, handle] : handles) handle->Invalidate();
    owners_.clear();
    // Slot counts are ignored here: the owned objects are destroyed whatever still refers to them,
    // then the bundles go.
    for (auto& [file, bundle] : bundles_)
        for (auto& [path, slot] : bundle->slots)
            if (slot.loaded.owned) host::Object::DestroyImmediate(slot.loaded.owned.get());
    bundles_.clear();
}

}  // namespace resident::crates
