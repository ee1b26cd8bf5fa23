#include "crates/VersionFile.h"

#include <set>

#include <nlohmann/json.hpp>

#include "crates/ContentPath.h"
#include "crates/JsonRead.h"
#include "host/Errors.h"

namespace resident::crates {

VersionFile VersionFile::Parse(std::string_view text) {
    const nlohmann::json json = json_read::Document(text, "version file");
    VersionFile file;
    if (json_read::Integer(json, "format", "version file") != kFormat)
        throw host::InvalidDataError("version file: unsupported format");
    file.version = json_read::String(json, "version", "version file");
    file.timestamp = json_read::Integer(json, "timestamp", "version file");
    std::set<std::string, std::less<>> names;
    for (const auto& item : json_read::Array(json, "manifests", "version file")) {
        ManifestRef ref;
        ref.name = json_read::String(item, "name", "version file manifest");
        ref.file = json_read::String(item, "file", "version file manifest");
        ref.size = json_read::Integer(item, "size", "version file manifest");
        ref.hash = json_read::Md5(item, "hash", "version file manifest");
        ContentPath::Check(ref.name, "manifest name");
        ContentPath::Check(ref.file, "manifest file");
        if (ref.size <= 0) throw host::InvalidDataError("version file: manifest size must be positive");
        if (!names.insert(ref.name).second)
            throw host::InvalidDataError("version file: manifest \"" + ref.name + "\" listed twice");
        file.manifests.push_back(std::move(ref));
    }
    return file;
}

std::string VersionFile::ToJson() const {
    nlohmann::ordered_json json;
    json["format"] = kFormat;
    json["version"] = version;
    json["timestamp"] = timestamp;
    json["manifests"] = nlohmann::ordered_json::array();
    for (const auto& ref : manifests)
        json["manifests"].push_back({{"name", ref.name}, {"file", ref.file}, {"size", ref.size}, {"hash", ref.hash}});
    return json.dump(2) + "\n";
}

const ManifestRef* VersionFile::Find(std::string_view name) const {
    for (const auto& ref : manifests)
        if (ref.name == name) return &ref;
    return nullptr;
}

}  // namespace resident::crates
