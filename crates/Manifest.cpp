/*
 * Converts a content manifest between JSON and memory and answers which bundle holds an asset.
 * Parse() checks each entry while reading, then builds an index from asset path to positions in
 * `bundles`; both lookups rely on that index. ToJson() writes the same members that Parse() reads,
 * so its output can be parsed again.
 */
#include "crates/Manifest.h"

#include <set>

#include <nlohmann/json.hpp>

#include "crates/ContentPath.h"
#include "crates/Md5Text.h"
#include "host/Errors.h"
#include "host/json/JsonDocument.h"

namespace resident::crates {

Manifest Manifest::Parse(std::string_view text) {
    const host::json::Document json(text, "manifest");
    // The format is checked before anything else, so a file of another layout is refused as such
    // and not for some missing member.
    if (json->Get<std::int64_t>("format") != kFormat) json->At("format").Fail("unsupported format");
    Manifest manifest;
    manifest.name = json->Get<std::string>("name");
    manifest.version = json->Get<std::string>("version");
    std::set<std::string, std::less<>> files;
    for (const auto& item : json->At("bundles").Items()) {
        ManifestBundle bundle;
        bundle.name = item.Get<std::string>("name");
        bundle.file = item.Get<std::string>("file");
        bundle.size = item.Get<std::int64_t>("size");
        bundle.hash = ReadMd5(item, "hash");
        ContentPath::Check(bundle.file, "bundle file");
        // The header alone takes 41 bytes: 41 passes as an empty payload, 40 cannot be a bundle.
        if (bundle.size < 41) item.At("size").Fail("too small for a bundle");
        // Uniqueness is asked of the file, not of the bundle's name. The insert copies the string,
        // so the later move of the bundle leaves the set intact.
        if (!files.insert(bundle.file).second) item.At("file").Fail("\"" + bundle.file + "\" listed twice");
        for (const auto& entry : item.At("assets").Items()) {
            ManifestAsset asset{entry.Get<std::string>("path"), entry.Get<std::string>("type")};
            ContentPath::Check(asset.path, "asset path");
            bundle.assets.push_back(std::move(asset));
        }
        manifest.bundles.push_back(std::move(bundle));
    }
    manifest.BuildIndex();
    return manifest;
}

// Maps each path to {bundle, asset} positions; the second asset of the first bundle gets {0, 1}.
// Positions, unlike pointers, stay right when the manifest is copied or moved, but reordering
// `bundles` needs a rebuild. emplace() keeps an existing entry and reports false, which reveals a
// path repeated within or across bundles.
void Manifest::BuildIndex() {
    index_.clear();
    for (std::size_t b = 0; b < bundles.size(); ++b)
        for (std::size_t a = 0; a < bundles[b].assets.size(); ++a)
            if (!index_.emplace(bundles[b].assets[a].path, std::pair{b, a}).second)
                throw host::InvalidDataError("manifest: asset \"" + bundles[b].assets[a].path + "\" listed twice");
}

std::string Manifest::ToJson() const {
    // The ordered type keeps members in the order written here; plain json would sort them by key.
    nlohmann::ordered_json json;
    json["format"] = kFormat;
    json["name"] = name;
    json["version"] = version;
    json["bundles"] = nlohmann::ordered_json::array();
    for (const auto& bundle : bundles) {
        nlohmann::ordered_json assets = nlohmann::ordered_json::array();
        for (const auto& asset : bundle.assets) assets.push_back({{"path", asset.path}, {"type", asset.type}});
        json["bundles"].push_back({{"name", bundle.name},
                                   {"file", bundle.file},
                                   {"size", bundle.size},
                                   {"hash", bundle.hash},
                                   {"assets", std::move(assets)}});
    }
    return json.dump(2) + "\n";
}

const ManifestBundle* Manifest::FindBundleOf(std::string_view assetPath) const {
    // The map's key type is std::string, so the view is copied for the search. The returned
    // pointer is valid only while `bundles` is unchanged.
    auto it = index_.find(std::string(assetPath));
    return it == index_.end() ? nullptr : &bundles[it->second.first];
}

const ManifestAsset* Manifest::FindAsset(std::string_view assetPath) const {
    auto it = index_.find(std::string(assetPath));
    return it == index_.end() ? nullptr : &bundles[it->second.first].assets[it->second.second];
}

}  // namespace resident::crates
