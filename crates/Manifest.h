#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace resident::crates {

struct ManifestAsset {
    std::string path;  // full asset path, e.g. "Assets/zPak/UI/Login.prefab"
    std::string type;  // asset type name (see AssetLoaders)
};

// One bundle file of a manifest. `size` is the whole file, header included;
// `hash` is the MD5 of the payload after the 41-byte header.
struct ManifestBundle {
    std::string name;
    std::string file;
    std::int64_t size = 0;
    std::string hash;
    std::vector<ManifestAsset> assets;
};

// A content manifest: the bundles of one part of the content and the assets
// each holds. Asset paths are unique within a manifest.
class Manifest {
public:
    static constexpr int kFormat = 1;
    std::string name;
    std::string version;
    std::vector<ManifestBundle> bundles;

    // Throws host::InvalidDataError for malformed text, hostile file names
    // and duplicate bundles or asset paths.
    static Manifest Parse(std::string_view json);
    std::string ToJson() const;

    // The bundle holding `assetPath`, or null.
    const ManifestBundle* FindBundleOf(std::string_view assetPath) const;
    const ManifestAsset* FindAsset(std::string_view assetPath) const;

private:
    void BuildIndex();
    std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> index_;
};

}  // namespace resident::crates
