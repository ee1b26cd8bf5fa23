// Bundle files come from the content server and the cache folder. Arbitrary
// bytes must be refused with invalid data, or give a table whose entries have
// safe paths and lie inside the file; rebuilding a bundle from those entries
// gives a file whose table reads the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "crates/BundleFile.h"
#include "crates/ContentPath.h"
#include "host/Errors.h"
#include "support/FuzzCheck.h"

using resident::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    const host::crypto::ByteSpan file(data, size);
    crates::BundleTable table;
    try {
        table = crates::BundleFile::ReadTable(file);
    } catch (const host::InvalidDataError&) {
        return 0;
    }
    Check(table.dataStart >= crates::BundleFile::kHeaderSize && table.dataStart <= size);
    std::vector<crates::BundleAsset> assets;
    for (const auto& entry : table.entries) {
        Check(crates::ContentPath::IsSafe(entry.path) && !entry.type.empty());
        Check(entry.offset <= size - table.dataStart && entry.size <= size - table.dataStart - entry.offset);
        const auto* begin = data + table.dataStart + entry.offset;
        assets.push_back({entry.path, entry.type, host::crypto::ByteVector(begin, begin + entry.size)});
    }
    const auto rebuilt = crates::BundleFile::Build(assets);
    const auto again = crates::BundleFile::ReadTable(rebuilt);
    Check(again.entries.size() == table.entries.size());
    for (std::size_t i = 0; i < again.entries.size(); ++i) {
        Check(again.entries[i].path == table.entries[i].path && again.entries[i].type == table.entries[i].type);
        Check(again.entries[i].size == table.entries[i].size);
        Check(std::equal(assets[i].data.begin(), assets[i].data.end(),
                         rebuilt.begin() + static_cast<std::ptrdiff_t>(again.dataStart + again.entries[i].offset)));
    }
    return 0;
}
