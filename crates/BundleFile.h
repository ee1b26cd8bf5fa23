#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/crypto/Bytes.h"

namespace resident::crates {

struct BundleEntry {
    std::string path;
    std::string type;
    std::uint64_t offset = 0;  // from the start of the data area
    std::uint64_t size = 0;
};

struct BundleTable {
    std::vector<BundleEntry> entries;
    std::size_t dataStart = 0;  // offset of the data area in the file
};

struct BundleAsset {
    std::string path;
    std::string type;
    host::crypto::ByteVector data;
};

// Layout of a bundle file (all integers little-endian):
//   41-byte header: 0x20, the payload's MD5 as 32 hex digits, int64 file length
//   payload: "RCB1", uint32 entry count, entries, data area
//   entry: uint32 path length, UTF-8 path, uint32 type length, type,
//          uint64 offset into the data area, uint64 size
class BundleFile {
public:
    static constexpr std::size_t kHeaderSize = 41;

    // The whole file for these assets, in the order given.
    static host::crypto::ByteVector Build(const std::vector<BundleAsset>& assets);

    // Reads and checks header and table of a whole bundle file: digest text,
    // recorded length, entry bounds, asset names and duplicates. Does not
    // hash the payload. Throws host::InvalidDataError.
    static BundleTable ReadTable(host::crypto::ByteSpan file);

    // The header's digest text.
    static std::string HeaderDigest(host::crypto::ByteSpan file);
};

}  // namespace resident::crates
