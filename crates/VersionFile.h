#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
struct VersionFile {
    static constexpr int kFormat = 1;
    std::string version;
    std::int64_t timestamp = 0;
    std::vector<ManifestRef> manifests;

    // Throws host::InvalidDataError for malformed text or hostile names.
    static VersionFile Parse(std::string_view json);
    std::string ToJson() const;
    const ManifestRef* Find(std::string_view name) const;
};

}  // namespace resident::crates
