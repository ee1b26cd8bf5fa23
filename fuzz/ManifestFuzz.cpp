// Manifests come from the content server. Arbitrary text must be refused with
// invalid data, or give bundles whose file names and asset paths are safe,
// whose assets are all found again, and which write themselves back into text
// that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "crates/ContentPath.h"
#include "crates/Manifest.h"
#include "host/Errors.h"
#include "support/FuzzCheck.h"

using resident::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    crates::Manifest manifest;
    try {
        manifest = crates::Manifest::Parse(fuzz::Text(data, size));
    } catch (const host::InvalidDataError&) {
        return 0;
    }
    for (const auto& bundle : manifest.bundles) {
        Check(crates::ContentPath::IsSafe(bundle.file));
        Check(bundle.size >= 41 && bundle.hash.size() == 32);
        for (const auto& asset : bundle.assets) {
            Check(crates::ContentPath::IsSafe(asset.path));
            Check(manifest.FindBundleOf(asset.path) == &bundle);
        }
    }
    const std::string text = manifest.ToJson();
    Check(crates::Manifest::Parse(text).ToJson() == text);
    return 0;
}
