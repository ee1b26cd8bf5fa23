// The asset list arrives with downloaded content. Arbitrary bytes must be
// refused with invalid data, or decode into entries that the writer puts
// back into bytes decoding to the same entries; building the index may only
// refuse duplicate keys.
#include <cstdint>
#include <cstdlib>

#include "host/Errors.h"
#include "resources/AssetInfoList.h"
#include "support/FuzzCheck.h"

using resident::fuzz::Check;

namespace resident {

namespace {

bool Same(const AssetInfo& a, const AssetInfo& b) {
    return a.Name == b.Name && a.Ex == b.Ex && a.Dir == b.Dir && a.UIAtlas == b.UIAtlas;
}

}  // namespace

}  // namespace resident

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    // The index read straight from the bytes must agree with decoding the
    // entries first and indexing them: the same faults, the same keys.
    std::optional<AssetIndex> direct;
    bool directFault = false;
    try {
        direct = AssetIndex::Read(host::crypto::ByteSpan(data, size));
    } catch (const host::InvalidDataError&) {
        directFault = true;
    }
    std::optional<std::vector<AssetInfo>> entries;
    try {
        entries = AssetInfoList::Decode(host::crypto::ByteSpan(data, size));
    } catch (const host::InvalidDataError&) {
        Check(directFault);
        return 0;
    }
    if (!entries) {
        Check(!directFault && !direct);
        return 0;
    }
    const auto again = AssetInfoList::Decode(AssetInfoList::Encode(*entries));
    Check(again && again->size() == entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i) Check(Same((*again)[i], (*entries)[i]));
    try {
        const auto index = AssetInfoList::ParseAssetInfo(*entries);
        Check(!directFault && direct && direct->size() == index.size());
        for (const auto& entry : *entries) {
            if (!entry.Name || entry.Name->empty()) continue;
            Check(index.count(entry.FullPath()) == 1 && direct->count(entry.FullPath()) == 1);
        }
    } catch (const host::InvalidDataError&) {
        Check(directFault);
    }
    return 0;
}
