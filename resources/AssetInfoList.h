#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/crypto/Bytes.h"
#include "resources/AssetIndex.h"
#include "resources/AssetInfo.h"

namespace resident {

// The binary asset list "Assets/zPak/Main/AssetInfosBin.bytes" (little-endian):
//   list:   int32 count (-1: no list), then the entries
//   entry:  uint8 member count (0..4 members in the order Name, Ex, Dir,
//           UIAtlas; 255: null entry), then the members
//   string: int32 h; -1 null, 0 empty, h > 0: h UTF-16 code units;
//           h <= -2: ~h UTF-8 bytes preceded by an int32 UTF-16 length (-1 unknown)
//   bool:   one byte, 0 or 1
class AssetInfoList {
public:
    using Index = AssetIndex;

    enum class StringForm { Utf16, Utf8, Utf8UnknownLength };

    // Nothing when the file says "no list". Throws host::InvalidDataError on
    // truncation, an invalid member count, a bad string header, a bool other
    // than 0/1, or a null entry.
    static std::optional<std::vector<AssetInfo>> Decode(host::crypto::ByteSpan bytes);
    // Writes every entry with four members and the given string form.
    static host::crypto::ByteVector Encode(const std::vector<AssetInfo>& entries, StringForm form = StringForm::Utf8);

    // Keys of each entry in file order: Name, the full path and, below
    // "Assets/zPak/", the directory remainder + "/" + Name. An entry without
    // a name has no keys. A key that is already present throws
    // host::InvalidDataError. AssetIndex::Read does the same straight from
    // the bytes, without the entries in between.
    static Index ParseAssetInfo(const std::vector<AssetInfo>& entries);
};

}  // namespace resident
