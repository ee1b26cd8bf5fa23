// Version files come from the content server. Arbitrary text must be refused
// with invalid data, or give a version whose manifest names are all safe file
// names and which writes itself back into text that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "crates/ContentPath.h"
#include "crates/VersionFile.h"
#include "host/Errors.h"
#include "support/FuzzCheck.h"

using resident::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    crates::VersionFile version;
    try {
        version = crates::VersionFile::Parse(fuzz::Text(data, size));
    } catch (const host::InvalidDataError&) {
        return 0;
    }
    for (const auto& ref : version.manifests) {
        Check(crates::ContentPath::IsSafe(ref.file) && crates::ContentPath::IsSafe(ref.name));
        Check(ref.size > 0 && ref.hash.size() == 32);
        Check(version.Find(ref.name) != nullptr);
    }
    const auto again = crates::VersionFile::Parse(version.ToJson());
    Check(again.version == version.version && again.timestamp == version.timestamp);
    Check(again.ToJson() == version.ToJson());
    return 0;
}
