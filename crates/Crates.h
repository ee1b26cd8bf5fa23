#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crates/AssetHandle.h"
#include "crates/AssetType.h"
#include "crates/CratesOperation.h"
#include "crates/CratesSettings.h"
#include "crates/Manifest.h"
#include "crates/VersionFile.h"

namespace resident {

namespace host {
class SceneObject;
}

namespace crates {

class AssetStore;

// The entry point of the asset package: versions, manifests, downloads and
// asset loading. Everything is static and runs on the main thread; Dispose()
// drops the whole state so the next start-up sets it up again.
class Crates {
public:
    // Reads the cached version and manifests and fetches the server's
    // version file.
    static std::shared_ptr<CratesOperation> InitializeAsync();
    static std::shared_ptr<CheckUpdateOperation> CheckUpdateAsync();
    static std::vector<const Manifest*> Manifests();
    static std::shared_ptr<DownloadSizeOperation> GetDownloadSizeAsync(const std::vector<std::string>& manifestNames);

    static AssetHandlePtr LoadAsset(const std::string& path, AssetType type = {});
    static AssetHandlePtr LoadAssetAsync(const std::string& path, AssetType type = {});
    static bool Contains(std::string_view path);

    static void UnloadAllAssetBundles(bool unloadAllObjects);
    static std::shared_ptr<CratesOperation> UnloadUnusedAssets();
    static void Dispose();

    static std::string ManifestsVersion();
    static std::int64_t VersionTimestamp();
    static std::string RuntimeVersionFileName();
    static bool initialized();

    // The package's scene objects; they survive scene changes.
    static host::SceneObject* updater();
    static host::SceneObject* downloader();

    // 0 gives "0 B"; otherwise the largest of GB, MB, KB, B not above the
    // count, as "{0:##.##} {1}".
    static std::string FormatBytes(std::int64_t bytes);

    static AssetStore& store();

    // The package's whole state; public only for its own source file.
    struct State;
    static State& state();
};

}  // namespace crates

}  // namespace resident
