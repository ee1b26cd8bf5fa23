#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/crypto/Bytes.h"
#include "host/crypto/Ed25519.h"

namespace resident::crates {

// One manifest as the version file lists it: the file holding it and what
// that file must look like once fetched.
struct ManifestRef {
    std::string name;
    std::string file;
    std::int64_t size = 0;
    std::string hash;  // MD5 of the file, lower-case hex
};

// The version file the content server publishes under the custom version
// file name: which content version is current and which manifest files make it.
// It is published signed with the content key, like the main-logic record:
//   <Base64 Ed25519 signature of the body>\n<body>
// so a server (or anything between) can neither change nor invent one.
struct VersionFile {
    static constexpr int kFormat = 1;
    static constexpr std::size_t kMaxSignedSize = 1 << 20;
    std::string version;
    std::int64_t timestamp = 0;
    std::vector<ManifestRef> manifests;

    // Throws host::InvalidDataError for malformed text or hostile names.
    static VersionFile Parse(std::string_view json);
    // The signed file's version when its signature holds for `contentKey`;
    // an unsigned or wrongly signed file throws host::InvalidDataError.
    static VersionFile ParseSigned(std::string_view file, const host::crypto::Ed25519PublicKey& contentKey);
    // The signed file for `body`; `seed` is the content key's Ed25519 seed.
    static std::string Sign(std::string_view body, host::crypto::ByteSpan seed);
    std::string ToJson() const;
    const ManifestRef* Find(std::string_view name) const;
};

}  // namespace resident::crates
