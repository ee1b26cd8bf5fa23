/*
 * Writes and reads the bundle container. Build lays out the table and the data and puts a header
 * with digest and length in front; ReadTable walks the same layout back and throws on the first
 * inconsistency. Entry offsets count from the start of the data area, whose position is known only
 * once the whole table has been read.
 */
#include "crates/BundleFile.h"

#include <cstring>
#include <set>

#include "crates/ContentPath.h"
#include "host/Errors.h"
#include "host/crypto/Hasher.h"

namespace resident::crates {

namespace {

constexpr char kMagic[4] = {'R', 'C', 'B', '1'};

void PutU32(host::crypto::ByteVector& out, std::uint32_t v) {
    // The lowest byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03
    // 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU64(host::crypto::ByteVector& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(host::crypto::ByteVector& out, const std::string& text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A cursor that checks the remaining length before it reads, so a truncated file throws instead of
// being read past its end. The start position must not exceed the span's size, because remaining()
// subtracts unsigned values.
class Reader {
public:
    explicit Reader(host::crypto::ByteSpan bytes, std::size_t at) : bytes_(bytes), at_(at) {}

    std::uint64_t Unsigned(int width) {
        Need(static_cast<std::size_t>(width));
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
        at_ += static_cast<std::size_t>(width);
        return v;
    }

    std::string Text() {
        const std::uint64_t length = Unsigned(4);
        // The length comes from the file, so it is held against the bytes left before a string of
        // that size is built.
        Need(length);
        std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return text;
    }

    std::size_t position() const { return at_; }
    std::size_t remaining() const { return bytes_.size() - at_; }

private:
    void Need(std::uint64_t n) const {
        if (n > remaining()) throw host::InvalidDataError("bundle table is truncated");
    }
    host::crypto::ByteSpan bytes_;
    std::size_t at_;
};

// Count, entries, data: how far the table reaches in a well-formed file.
std::vector<BundleEntry> ReadEntries(host::crypto::ByteSpan file, std::size_t* dataStart) {
    // The extra 8 bytes are the magic and the entry count, so the fixed positions read below
    // exist. The smallest bundle, one without entries, has 41 + 8 = 49 bytes.
    if (file.size() < BundleFile::kHeaderSize + 8) throw host::InvalidDataError("bundle is too short");
    if (file[0] != 32) throw host::InvalidDataError("bundle header has a wrong digest length");
    for (std::size_t i = 1; i < 33; ++i) {
        const char c = static_cast<char>(file[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            throw host::InvalidDataError("bundle header digest is not hexadecimal");
    }
    // Position 33 follows the length byte and the 32 digits; the 8 bytes read there complete the
    // 41-byte header.
    Reader reader(file, 33);
    if (reader.Unsigned(8) != file.size()) throw host::InvalidDataError("bundle header records another length");
    if (std::memcmp(file.data() + BundleFile::kHeaderSize, kMagic, 4) != 0)
        throw host::InvalidDataError("bundle payload has no asset table");
    Reader table(file, BundleFile::kHeaderSize + 4);
    const std::uint64_t count = table.Unsigned(4);
    // Each entry takes at least 24 bytes, which bounds a hostile count.
    if (count > table.remaining() / 24) throw host::InvalidDataError("bundle table is truncated");
    std::vector<BundleEntry> entries;
    entries.reserve(count);
    std::set<std::string, std::less<>> paths;
    for (std::uint64_t i = 0; i < count; ++i) {
        BundleEntry entry;
        entry.path = table.Text();
        entry.type = table.Text();
        entry.offset = table.Unsigned(8);
        entry.size = table.Unsigned(8);
        ContentPath::Check(entry.path, "bundle asset path");
        if (entry.type.empty()) throw host::InvalidDataError("bundle asset \"" + entry.path + "\" has no type");
        if (!paths.insert(entry.path).second)
            throw host::InvalidDataError("bundle asset \"" + entry.path + "\" listed twice");
        entries.push_back(std::move(entry));
    }
    // The cursor now stands behind the last entry, so what remains is the data area. The check
    // subtracts because offset + size could wrap: with 100 data bytes, offset 90 and size 20 fail
    // as 20 > 10.
    const std::uint64_t dataSize = table.remaining();
    for (const auto& entry : entries)
        if (entry.offset > dataSize || entry.size > dataSize - entry.offset)
            throw host::InvalidDataError("bundle asset \"" + entry.path + "\" lies outside the bundle");
    *dataStart = table.position();
    return entries;
}

}  // namespace

host::crypto::ByteVector BundleFile::Build(const std::vector<BundleAsset>& assets) {
    host::crypto::ByteVector payload(kMagic, kMagic + 4);
    PutU32(payload, static_cast<std::uint32_t>(assets.size()));
    std::uint64_t offset = 0;
    for (const auto& asset : assets) {
        PutText(payload, asset.path);
        PutText(payload, asset.type);
        // Offsets follow the order of the input, so the data must be appended in that same order
        // below. Assets of 10 and 5 bytes get offsets 0 and 10.
        PutU64(payload, offset);
        PutU64(payload, asset.data.size());
        offset += asset.data.size();
    }
    for (const auto& asset : assets) payload.insert(payload.end(), asset.data.begin(), asset.data.end());

    host::crypto::ByteVector file;
    file.reserve(kHeaderSize + payload.size());
    file.push_back(32);
    // The digest covers the payload alone, while the length written after it counts the header as
    // well.
    const std::string digest = host::crypto::Md5Hex(payload);
    file.insert(file.end(), digest.begin(), digest.end());
    PutU64(file, kHeaderSize + payload.size());
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

BundleTable BundleFile::ReadTable(host::crypto::ByteSpan file) {
    BundleTable table;
    table.entries = ReadEntries(file, &table.dataStart);
    return table;
}

std::string BundleFile::HeaderDigest(host::crypto::ByteSpan file) {
    // An empty result means the file is shorter than a header; otherwise the 32 characters are
    // returned without a check that they are hexadecimal.
    if (file.size() < kHeaderSize) return {};
    return std::string(reinterpret_cast<const char*>(file.data() + 1), 32);
}

}  // namespace resident::crates
