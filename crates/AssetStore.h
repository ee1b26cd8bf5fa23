#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "crates/AssetHandle.h"
#include "crates/AssetLoaders.h"
#include "crates/BundleFile.h"
#include "crates/Manifest.h"
#include "host/tasks/Cancellation.h"

namespace resident::crates {

// The loading side of the package: bundles opened from the cache folder, the
// assets loaded from them and the handles given out. A bundle stays open
// while any asset of it is referenced.
class AssetStore : public std::enable_shared_from_this<AssetStore> {
public:
    // Finds the manifest entry of the bundle that holds an asset path.
    using Locator = std::function<const ManifestBundle*(std::string_view assetPath)>;

    AssetStore(Locator locate, host::CancellationToken cancellation);
    ~AssetStore();

    AssetHandlePtr Load(const std::string& path);
    AssetHandlePtr LoadAsync(const std::string& path);
    void UnloadAll();

    std::size_t loadedBundleCount() const { return bundles_.size(); }
    bool IsBundleLoaded(std::string_view file) const { return bundles_.find(file) != bundles_.end(); }
    std::size_t liveHandleCount() const { return handles_.size(); }

    // Whether the cached bundle file is present and, by the verify mode, current.
    static bool IsCached(const ManifestBundle& bundle);
    static std::filesystem::path CachePathOf(const ManifestBundle& bundle);

private:
    friend class AssetHandle;
    struct Slot {
        LoadedObject loaded;
        int refs = 0;
        std::vector<std::string> dependencies;
    };
    struct Bundle {
        ManifestBundle info;
        host::crypto::ByteVector bytes;
        BundleTable table;
        std::map<std::string, Slot, std::less<>> slots;
    };
    class Context;

    host::Task<void> RunAsync(AssetHandlePtr handle, const ManifestBundle bundle);
    // Empty on success, else why the bundle could not be fetched.
    host::Task<std::string> Fetch(const ManifestBundle& bundle, AssetHandlePtr handle);
    // Both keep handles_ and owners_ right before the handle's waiters wake.
    void Complete(const AssetHandlePtr& handle, const ManifestBundle& info);
    void Abort(const AssetHandlePtr& handle, std::string error);
    Bundle& Open(const ManifestBundle& info);
    host::Object* Acquire(Bundle& bundle, std::string_view path);
    void ReleaseSlot(Bundle& bundle, const std::string& path);
    void OnLastRelease(AssetHandle& handle);

    Locator locate_;
    host::CancellationToken cancellation_;
    std::map<std::string, AssetHandlePtr, std::less<>> handles_;
    std::map<std::string, std::unique_ptr<Bundle>, std::less<>> bundles_;
    // Asset path -> bundle file, for every asset a live handle refers to.
    std::map<std::string, std::string, std::less<>> owners_;
    std::set<std::string, std::less<>> loading_;
};

}  // namespace resident::crates
