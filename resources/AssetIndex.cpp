/*
 * Looks up assets by several forms of their path. Read decodes a binary list and FromEntries takes
 * ready entries; both pass a fill function to Build, which runs it on a Builder and gets back
 * shared, read-only storage. Find hashes a key, probes the slot table and returns an Entry whose
 * strings are views into that storage. A view limited to UI atlases shares the same storage and
 * filters on lookup.
 */
#include "resources/AssetIndex.h"

#include <stdexcept>

#include "host/Errors.h"
#include "host/text/Utf16.h"
#include "host/text/Utf8.h"
#include "resources/AssetIndexBuilder.h"
#include "resources/AssetKeyHash.h"

namespace resident {

namespace {

using Storage = AssetIndex::Storage;
using asset_key::Load64;
constexpr std::string_view kZPak = "Assets/zPak/";

// ORs the bytes together, eight at a time and then the tail, and tests the top bits once; a single
// byte of 0x80 or more makes the result false.
bool IsAscii(std::string_view text) {
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) high |= Load64(text.data() + i);
    for (; i < text.size(); ++i) high |= static_cast<std::uint8_t>(text[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// Throws the type that Build catches to fall back from its staged attempt.
[[noreturn]] void Fault(const std::string& what) {
    throw host::InvalidDataError("asset list: " + what);
}

// Reads the binary list in place; strings come back as views of the input
// (UTF-8 form) or of a scratch buffer (UTF-16 form).
class ListReader {
public:
    explicit ListReader(host::crypto::ByteSpan bytes)
        : at_(reinterpret_cast<const char*>(bytes.data())), end_(at_ + bytes.size()) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - at_); }

    std::int32_t Int32() {
        Need(4);
        std::uint32_t v = 0;
        // Little-endian whatever the host: bytes 01 02 00 00 give 513, and four FF bytes give -1.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(at_[i])) << (8 * i);
        at_ += 4;
        return static_cast<std::int32_t>(v);
    }

    std::uint8_t Byte() {
        Need(1);
        return static_cast<std::uint8_t>(*at_++);
    }

    bool Bool() {
        const std::uint8_t b = Byte();
        if (b > 1) Fault("invalid bool value");
        return b == 1;
    }

    // Nothing for a null string.
    std::optional<std::string_view> String(std::string& scratch) {
        // The header selects the form: -1 is null, 0 is empty, a positive value counts UTF-16
        // units, and other negatives hold the complement of a UTF-8 byte length.
        const std::int32_t header = Int32();
        if (header == -1) return std::nullopt;
        if (header == 0) return std::string_view();
        if (header > 0) return Utf16(static_cast<std::size_t>(header), scratch);
        // A header of -6 means 5 bytes; widening first keeps the negation from overflowing at the
        // smallest 32-bit value.
        const auto length = static_cast<std::size_t>(-static_cast<std::int64_t>(header) - 1);
        // This second number is consumed and range-checked but not otherwise used.
        if (Int32() < -1) Fault("invalid UTF-16 length");
        Need(length);
        const std::string_view text(at_, length);
        at_ += length;
        if (!IsAscii(text) && !host::IsValidUtf8(text)) Fault("string is not UTF-8");
        return text;
    }

private:
    std::string_view Utf16(std::size_t units, std::string& scratch) {
        // Tested before the buffer is allocated, and by division, so a huge count can neither
        // overflow nor reserve memory.
        if (units > remaining() / 2) Truncated();
        std::u16string text(units, u'\0');
        for (std::size_t i = 0; i < units; ++i)
            text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(at_[2 * i]) |
                                            (static_cast<std::uint8_t>(at_[2 * i + 1]) << 8));
        at_ += 2 * units;
        scratch = host::Utf16ToUtf8(text);
        // The view points into scratch and lasts only until that buffer is written again.
        return scratch;
    }
    [[noreturn]] static void Truncated() { Fault("unexpected end of data"); }
    void Need(std::size_t n) const {
        if (n > remaining()) Truncated();
    }

    const char* at_;
    const char* end_;
};

}  // namespace

// The low two bits of a key give its form and the rest the record number. For "Assets/zPak/UI",
// "Icon" and ".png" the forms are "Icon", "Assets/zPak/UI/Icon.png" and "UI/Icon", all cut from
// one stored text without copying.
std::string_view Storage::Key(std::uint32_t key) const {
    const Record& r = records[key >> 2];
    const char* base = text.data() + r.at;
    switch (key & 3) {
        case Bare:
            return {base + r.dirLength + 1, r.nameLength};
        case Full:
            return {base, r.dirLength + 1 + r.nameLength + r.exLength};
        default:
            // Relies on the directory starting with kZPak; in the example the length is 14 - 12 +
            // 1 + 4 = 7.
            return {base + kZPak.size(), r.dirLength - kZPak.size() + 1 + r.nameLength};
    }
}

AssetIndex::Entry Storage::EntryAt(std::uint32_t record) const {
    const Record& r = records[record];
    const char* base = text.data() + r.at;
    Entry entry;
    entry.dir = {base, r.dirLength};
    entry.name = {base + r.dirLength + 1, r.nameLength};
    entry.ex = {base + r.dirLength + 1 + r.nameLength, r.exLength};
    // The flags tell a null string from an empty one, which the lengths alone cannot.
    entry.hasName = r.flags & HasName;
    entry.hasEx = r.flags & HasEx;
    entry.hasDir = r.flags & HasDir;
    entry.uiAtlas = r.flags & UIAtlas;
    return entry;
}

const Storage::Slot* Storage::Lookup(std::string_view key, std::uint64_t hash) const {
    const std::uint32_t tag = asset_key::Tag(hash);
    // Linear probing that wraps by mask, so the table size must be a power of two with at least
    // one empty slot, or a missing key would loop forever.
    for (std::size_t i = asset_key::Home(hash, bits);; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        // Tag 0 marks an empty slot and ends the search, so a stored key must not have that tag.
        if (slot.tag == 0) return nullptr;
        // The tag rejects most mismatches cheaply; the text comparison decides, as different keys
        // can share a tag.
        if (slot.tag == tag && Key(slot.key) == key) return &slot;
    }
}

AssetInfo AssetIndex::Entry::Info() const {
    AssetInfo info;
    if (hasName) info.Name = std::string(name);
    if (hasEx) info.Ex = std::string(ex);
    if (hasDir) info.Dir = std::string(dir);
    info.UIAtlas = uiAtlas;
    return info;
}

// The '/' is written even for an empty directory, just as in the stored full key.
std::string AssetIndex::Entry::FullPath() const {
    std::string path;
    path.reserve(dir.size() + 1 + name.size() + ex.size());
    return path.append(dir).append(1, '/').append(name).append(ex);
}

// Builds real empty storage, so Find needs no null check.
AssetIndex::AssetIndex() : AssetIndex(Builder(0, 0, Builder::Mode::Direct).Finish()) {}

// size_ reads the member because the parameter has been moved from; storage_ must therefore be
// declared first.
AssetIndex::AssetIndex(std::shared_ptr<const Storage> storage, bool uiAtlasOnly)
    : storage_(std::move(storage)),
      uiAtlasOnly_(uiAtlasOnly),
      size_(uiAtlasOnly ? storage_->uiAtlasKeys : storage_->keys) {}

std::optional<AssetIndex> AssetIndex::Read(host::crypto::ByteSpan bytes) {
    ListReader header(bytes);
    const std::int32_t count = header.Int32();
    // A null list yields no index, while a count of 0 yields an empty one.
    if (count == -1) return std::nullopt;
    if (count < 0) Fault("invalid entry count");
    // Every entry takes at least its member-count byte.
    if (static_cast<std::size_t>(count) > header.remaining()) Fault("unexpected end of data");
    // UTF-16 text grows by half at most in UTF-8; each entry adds one '/'.
    const std::size_t text = bytes.size() / 2 * 3 + static_cast<std::size_t>(count);
    return Build(static_cast<std::size_t>(count), text, [&](Builder& builder) {
        // Build may call this twice, so each run starts from a fresh copy placed at the first
        // entry.
        ListReader reader = header;
        // One buffer per string, so decoding the extension does not overwrite the name's view
        // before Add has used both.
        std::string scratch[3];
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t members = reader.Byte();
            if (members == 255) Fault("null entry");
            if (members > 4) Fault("invalid member count");
            std::optional<std::string_view> name, ex, dir;
            // Members left off the end stay null or false: a count of 2 reads only the name and
            // extension.
            if (members > 0) name = reader.String(scratch[0]);
            if (members > 1) ex = reader.String(scratch[1]);
            if (members > 2) dir = reader.String(scratch[2]);
            const bool uiAtlas = members > 3 && reader.Bool();
            builder.Add(name, ex, dir, uiAtlas);
        }
    });
}

AssetIndex AssetIndex::FromEntries(const std::vector<AssetInfo>& entries) {
    std::size_t text = 0;
    for (const auto& e : entries)
        text += e.Name.value_or("").size() + e.Ex.value_or("").size() + e.Dir.value_or("").size() + 1;
    return Build(entries.size(), text, [&](Builder& builder) {
        for (const auto& e : entries) builder.Add(e.Name, e.Ex, e.Dir, e.UIAtlas);
    });
}

// fill must be repeatable: a staged attempt that throws InvalidDataError is dropped and the
// entries are added again to a new direct builder, whose errors reach the caller.
template <class Fill>
AssetIndex AssetIndex::Build(std::size_t entries, std::size_t textBytes, Fill fill) {
    if (Builder::ModeFor(entries) == Builder::Mode::Staged) {
        try {
            Builder builder(entries, textBytes, Builder::Mode::Staged);
            fill(builder);
            return std::move(builder).Finish();
        } catch (const host::InvalidDataError&) {
            // Which fault a list reports (the first repeated key, or a fault
            // of the bytes met before it was found) is the direct build's.
        }
    }
    Builder builder(entries, textBytes, Builder::Mode::Direct);
    fill(builder);
    return std::move(builder).Finish();
}

// Throws for a missing key where Find returns nothing, so the optional returned always holds a
// value.
std::optional<AssetInfo> AssetIndex::at(std::string_view key) const {
    const auto entry = Find(key);
    if (!entry) throw std::out_of_range("asset index: no key \"" + std::string(key) + "\"");
    return entry->Info();
}

AssetIndex AssetIndex::OnlyUIAtlas() const {
    // Shares the storage instead of copying records, so both indexes keep it alive.
    return AssetIndex(storage_, true);
}

std::optional<AssetIndex::Entry> AssetIndex::Find(std::string_view key) const {
    const Storage::Slot* slot = storage_->Lookup(key, asset_key::Hash(key));
    if (!slot) return std::nullopt;
    Entry entry = storage_->EntryAt(slot->key >> 2);
    // The table still holds the other keys, so the restriction is applied to the record found.
    if (uiAtlasOnly_ && !entry.uiAtlas) return std::nullopt;
    return entry;
}

}  // namespace resident
