/*
 * Converts asset entries to and from their binary list form. Decoding runs a bounds-checked cursor
 * over the bytes, front to back, and throws host::InvalidDataError at the first fault, so a caller
 * gets a whole list or none. Encoding appends the same layout, so the member order and string
 * headers on the two sides must change together. Building the key index is handed on to
 * AssetIndex.
 */
#include "resources/AssetInfoList.h"

#include "host/Errors.h"
#include "host/text/Utf16.h"
#include "host/text/Utf8.h"

namespace resident {

namespace {

// The position never passes the end of the bytes, since reads check the space left before they
// touch or skip data; remaining() relies on this to not wrap below zero.
class Reader {
public:
    explicit Reader(host::crypto::ByteSpan bytes) : bytes_(bytes) {}

    std::int32_t Int32() {
        Need(4);
        std::uint32_t v = 0;
        // Built in unsigned arithmetic, low byte first, so the result doesn't depend on the
        // machine's byte order: FB FF FF FF gives 0xFFFFFFFB, returned as -5.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
        at_ += 4;
        return static_cast<std::int32_t>(v);
    }

    std::uint8_t Byte() {
        Need(1);
        return bytes_[at_++];
    }

    std::optional<std::string> String() {
        const std::int32_t header = Int32();
        if (header == -1) return std::nullopt;
        if (header == 0) return std::string();
        if (header > 0) {
            const auto units = static_cast<std::size_t>(header);
            // Dividing the space left, rather than doubling the count, can't overflow, and it
            // refuses a huge count before the buffer is allocated. With 7 bytes left, 3 units pass
            // and 4 don't.
            if (units > remaining() / 2) Truncated();
            std::u16string text(units, u'\0');
            for (std::size_t i = 0; i < units; ++i)
                text[i] = static_cast<char16_t>(bytes_[at_ + 2 * i] | (bytes_[at_ + 2 * i + 1] << 8));
            at_ += 2 * units;
            return host::Utf16ToUtf8(text);
        }
        // Equals ~header: -5 means 4 bytes. Widened first because negating the smallest int32
        // would overflow.
        const auto length = static_cast<std::size_t>(-static_cast<std::int64_t>(header) - 1);
        const std::int32_t utf16Length = Int32();
        if (utf16Length < -1) throw host::InvalidDataError("asset list: invalid UTF-16 length");
        Need(length);
        std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        if (!host::IsValidUtf8(text)) throw host::InvalidDataError("asset list: string is not UTF-8");
        return text;
    }

    bool Bool() {
        const std::uint8_t b = Byte();
        if (b > 1) throw host::InvalidDataError("asset list: invalid bool value");
        return b == 1;
    }

    std::size_t remaining() const { return bytes_.size() - at_; }

private:
    [[noreturn]] static void Truncated() { throw host::InvalidDataError("asset list: unexpected end of data"); }
    void Need(std::size_t n) const {
        // Compares with what is left instead of adding n to the position, a sum that could wrap
        // for a large n.
        if (n > remaining()) Truncated();
    }
    host::crypto::ByteSpan bytes_;
    std::size_t at_ = 0;
};

void PutInt32(host::crypto::ByteVector& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutString(host::crypto::ByteVector& out, const std::optional<std::string>& text, AssetInfoList::StringForm form) {
    if (!text) return PutInt32(out, -1);
    // Has to come before the UTF-8 header below: ~0 is -1, which would read back as null.
    if (text->empty()) return PutInt32(out, 0);
    if (form == AssetInfoList::StringForm::Utf16) {
        const std::u16string units = host::Utf8ToUtf16(*text);
        PutInt32(out, static_cast<std::int32_t>(units.size()));
        for (char16_t u : units) {
            out.push_back(static_cast<std::uint8_t>(u & 0xFF));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        return;
    }
    // A text of 4 bytes gets the header -5, which String() turns back into 4.
    PutInt32(out, ~static_cast<std::int32_t>(text->size()));
    PutInt32(out, form == AssetInfoList::StringForm::Utf8 ? static_cast<std::int32_t>(host::Utf16Length(*text)) : -1);
    out.insert(out.end(), text->begin(), text->end());
}

}  // namespace

std::optional<std::vector<AssetInfo>> AssetInfoList::Decode(host::crypto::ByteSpan bytes) {
    Reader reader(bytes);
    const std::int32_t count = reader.Int32();
    if (count == -1) return std::nullopt;
    if (count < 0) throw host::InvalidDataError("asset list: invalid entry count");
    // Every entry takes at least its member-count byte.
    if (static_cast<std::size_t>(count) > reader.remaining())
        throw host::InvalidDataError("asset list: unexpected end of data");
    std::vector<AssetInfo> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t members = reader.Byte();
        if (members == 255) throw host::InvalidDataError("asset list: null entry");
        if (members > 4) throw host::InvalidDataError("asset list: invalid member count");
        AssetInfo info;
        // Members are a prefix of the fixed order. A count of 2 reads Name and Ex and leaves Dir
        // null and UIAtlas false.
        if (members > 0) info.Name = reader.String();
        if (members > 1) info.Ex = reader.String();
        if (members > 2) info.Dir = reader.String();
        if (members > 3) info.UIAtlas = reader.Bool();
        entries.push_back(std::move(info));
    }
    return entries;
}

host::crypto::ByteVector AssetInfoList::Encode(const std::vector<AssetInfo>& entries, StringForm form) {
    host::crypto::ByteVector out;
    // An empty vector writes 0, which decodes to an empty list, not to "no list".
    PutInt32(out, static_cast<std::int32_t>(entries.size()));
    for (const auto& info : entries) {
        out.push_back(4);
        PutString(out, info.Name, form);
        PutString(out, info.Ex, form);
        PutString(out, info.Dir, form);
        out.push_back(info.UIAtlas ? 1 : 0);
    }
    return out;
}

AssetInfoList::Index AssetInfoList::ParseAssetInfo(const std::vector<AssetInfo>& entries) {
    return AssetIndex::FromEntries(entries);
}

}  // namespace resident
