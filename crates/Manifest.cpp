#include "crates/Manifest.h"

#include <set>

#include <nlohmann/json.hpp>

#include "crates/ContentPath.h"
#include "crates/JsonRead.h"
#include "host/Errors.h"

namespace resident::crates {

Manifest Manifest::Parse(std::string_view text) {
    const nlohmann::json json = json_read::Document(text, "manifest");
    if (json_read::Integer(json, "format", "manifest") != kFormat)
        throw host::InvalidDataError("manifest: unsupported format");
    Manifest manifest;
    manifest.name = json_read::String(json, "name", "manifest");
    manifest.version = json_read::String(json, "version", "manifest");
    std::set<std::string, std::less<>> files;
    for (const auto& item : json_read::Array(json, "bundles", "manifest")) {
        ManifestBundle bundle;
        bundle.name = json_read::String(item, "name", "manifest bundle");
        bundle.file = json_read::String(item, "file", "manifest bundle");
        bundle.size = json_read::Integer(item, "size", "manifest bundle");
        bundle.hash = json_read::Md5(item, "hash", "manifest bundle");
        ContentPath::Check(bundle.file, "bundle file");
        if (bundle.size < 41) throw host::InvalidDataError("manifest: bundle \"" + bundle.file + "\" is too small");
        if (!files.insert(bundle.file).second)
            throw host::InvalidDataError("manifest: bundle file \"" + bundle.file + "\" listed twice");
        for (const auto& entry : json_read::Array(item, "assets", "manifest bundle")) {
            ManifestAsset asset{json_read::String(entry, "path", "manifest asset"),
                                json_read::String(entry, "type", "manifest asset")};
            ContentPath::Check(asset.path, "asset path");
            bundle.assets.push_back(std::move(asset));
        }
        manifest.bundles.push_back(std::move(bundle));
    }
    manifest.BuildIndex();
    return manifest;
}

void Manifest::BuildIndex() {
    index_.clear();
    for (std::size_t b = 0; b < bundles.size(); ++b)
        for (std::size_t a = 0; a < bundles[b].assets.size(); ++a)
            if (!index_.emplace(bundles[b].assets[a].path, std::pair{b, a}).second)
                throw host::InvalidDataError("manifest: asset \"" + bundles[b].assets[a].path + "\" listed twice");
}

std::string Manifest::ToJson() const {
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
    auto it = index_.find(std::string(assetPath));
    return it == index_.end() ? nullptr : &bundles[it->second.first];
}

const ManifestAsset* Manifest::FindAsset(std::string_view assetPath) const {
    auto it = index_.find(std::string(assetPath));
    return it == index_.end() ? nullptr : &bundles[it->second.first].assets[it->second.second];
}

}  // namespace resident::crates
