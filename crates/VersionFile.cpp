/*
 * Reads, checks, signs and writes the version file that lists the manifests. A signed file is one
 * line of Base64 signature followed by the JSON body; ParseSigned() verifies the body's bytes
 * against the key and only then gives them to Parse(). Sign() builds that same layout around a
 * body such as the text from ToJson().
 */
#include "crates/VersionFile.h"

#include <set>

#include <nlohmann/json.hpp>

#include "crates/ContentPath.h"
#include "crates/Md5Text.h"
#include "host/Errors.h"
#include "host/crypto/Base64.h"
#include "host/json/JsonDocument.h"

namespace resident::crates {

VersionFile VersionFile::Parse(std::string_view text) {
    const host::json::Document json(text, "version file");
    VersionFile file;
    if (json->Get<std::int64_t>("format") != kFormat) json->At("format").Fail("unsupported format");
    file.version = json->Get<std::string>("version");
    file.timestamp = json->Get<std::int64_t>("timestamp");
    std::set<std::string, std::less<>> names;
    for (const auto& item : json->At("manifests").Items()) {
        ManifestRef ref;
        ref.name = item.Get<std::string>("name");
        ref.file = item.Get<std::string>("file");
        ref.size = item.Get<std::int64_t>("size");
        ref.hash = ReadMd5(item, "hash");
        // Both strings pass the path check, the name as well as the file.
        ContentPath::Check(ref.name, "manifest name");
        ContentPath::Check(ref.file, "manifest file");
        if (ref.size <= 0) item.At("size").Fail("must be positive");
        // Names must differ because Find() looks entries up by name. This runs before the move
        // below, which empties `ref`.
        if (!names.insert(ref.name).second) item.At("name").Fail("\"" + ref.name + "\" listed twice");
        file.manifests.push_back(std::move(ref));
    }
    return file;
}

VersionFile VersionFile::ParseSigned(std::string_view file, const host::crypto::Ed25519PublicKey& contentKey) {
    // The size limit comes first, so an oversized file is refused before any decoding or hashing.
    if (file.size() > kMaxSignedSize)
        throw host::InvalidDataError("version file: larger than " + std::to_string(kMaxSignedSize) + " bytes");
    const auto newline = file.find('\n');
    const auto signature =
        newline == std::string_view::npos ? std::nullopt : host::crypto::Base64Decode(file.substr(0, newline));
    // An Ed25519 signature is 64 bytes. A file without a newline also ends here, so newline + 1
    // below is never computed from npos.
    if (!signature || signature->size() != 64) throw host::InvalidDataError("version file: not signed");
    // The signature covers every byte after the first newline, including the final newline
    // ToJson() writes; reformatting the JSON invalidates it.
    const std::string_view body = file.substr(newline + 1);
    if (!host::crypto::Ed25519Verify(host::crypto::AsBytes(body), *signature, contentKey))
        throw host::InvalidDataError("version file: the signature does not match the content key");
    return Parse(body);
}

std::string VersionFile::Sign(std::string_view body, host::crypto::ByteSpan seed) {
    return host::crypto::Base64Encode(host::crypto::Ed25519Sign(host::crypto::AsBytes(body), seed)) + "\n" +
           std::string(body);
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

// A linear search; the pointer refers into `manifests` and is lost when that vector changes. Null
// means no manifest has the name.
const ManifestRef* VersionFile::Find(std::string_view name) const {
    for (const auto& ref : manifests)
        if (ref.name == name) return &ref;
    return nullptr;
}

}  // namespace resident::crates
