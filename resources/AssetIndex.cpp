#include "resources/AssetIndex.h"

#include <sys/mman.h>

#include <bit>
#include <cstring>
#include <stdexcept>

#include "host/Errors.h"
#include "host/text/Utf16.h"
#include "host/text/Utf8.h"

namespace resident {

namespace {

using Storage = AssetIndex::Storage;
constexpr std::string_view kZPak = "Assets/zPak/";

std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    __extension__ typedef unsigned __int128 Wide;  // the 64 x 64 -> 128-bit multiply
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A multiply-mix hash over 16-byte steps: keys are short paths, and the
// table needs speed far more than resistance to chosen collisions (the list
// is signed content).
std::uint64_t Hash(std::string_view key) {
    constexpr std::uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull, k2 = 0x8ebc6af09c88c6e3ull;
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = k0 ^ n;
    for (; n >= 16; p += 16, n -= 16) h = Mix(Load64(p) ^ k1, Load64(p + 8) ^ h);
    if (n >= 8) {
        h = Mix(Load64(p) ^ k2, h ^ k1);
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        h = Mix(tail ^ k1, h ^ k2);
    }
    return Mix(h ^ k0, k1);
}

std::uint32_t Tag(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32) | 0x80000000u;
}

bool IsAscii(std::string_view text) {
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) high |= Load64(text.data() + i);
    for (; i < text.size(); ++i) high |= static_cast<std::uint8_t>(text[i]);
    return (high & 0x8080808080808080ull) == 0;
}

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
        const std::int32_t header = Int32();
        if (header == -1) return std::nullopt;
        if (header == 0) return std::string_view();
        if (header > 0) return Utf16(static_cast<std::size_t>(header), scratch);
        const auto length = static_cast<std::size_t>(-static_cast<std::int64_t>(header) - 1);
        if (Int32() < -1) Fault("invalid UTF-16 length");
        Need(length);
        const std::string_view text(at_, length);
        at_ += length;
        if (!IsAscii(text) && !host::IsValidUtf8(text)) Fault("string is not UTF-8");
        return text;
    }

private:
    std::string_view Utf16(std::size_t units, std::string& scratch) {
        if (units > remaining() / 2) Truncated();
        std::u16string text(units, u'\0');
        for (std::size_t i = 0; i < units; ++i)
            text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(at_[2 * i]) |
                                            (static_cast<std::uint8_t>(at_[2 * i + 1]) << 8));
        at_ += 2 * units;
        scratch = host::Utf16ToUtf8(text);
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

// Fills the storage entry by entry, refusing a key that is already present.
class AssetIndex::Builder {
public:
    Builder(std::size_t entries, std::size_t textBytes) : storage_(std::make_shared<Storage>()) {
        storage_->records.reserve(entries);
        storage_->text.reserve(textBytes);
        // At most three keys per entry, the table at most 75 % full.
        Allocate(storage_->slots, std::bit_ceil(std::max<std::size_t>(16, entries * 4)));
        storage_->mask = storage_->slots.size() - 1;
    }

    void Add(std::optional<std::string_view> name, std::optional<std::string_view> ex,
             std::optional<std::string_view> dir, bool uiAtlas) {
        // Nothing can name an entry without a name; a key "" would only shadow real ones.
        if (!name || name->empty()) return;
        Storage& s = *storage_;
        if (s.text.size() + dir.value_or("").size() + name->size() + ex.value_or("").size() + 1 > UINT32_MAX ||
            s.records.size() >= (UINT32_MAX >> 2))
            Fault("list too large");
        Storage::Record record;
        record.at = static_cast<std::uint32_t>(s.text.size());
        record.dirLength = static_cast<std::uint32_t>(dir.value_or("").size());
        record.nameLength = static_cast<std::uint32_t>(name->size());
        record.exLength = static_cast<std::uint32_t>(ex.value_or("").size());
        record.flags = static_cast<std::uint8_t>(Storage::HasName | (ex ? Storage::HasEx : 0) |
                                                 (dir ? Storage::HasDir : 0) | (uiAtlas ? Storage::UIAtlas : 0));
        s.text.append(dir.value_or("")).append(1, '/').append(*name).append(ex.value_or(""));
        const auto index = static_cast<std::uint32_t>(s.records.size());
        s.records.push_back(record);
        Queue(index << 2 | Storage::Bare);
        Queue(index << 2 | Storage::Full);
        if (dir && dir->starts_with(kZPak)) Queue(index << 2 | Storage::Short);
    }

    AssetIndex Finish() && {
        while (queued_ > 0) InsertOldest();
        return AssetIndex(std::move(storage_), false);
    }

private:
    // Each key lands on a random slot, and past a few thousand entries every
    // landing is a cache miss. Keys wait here a few places, their slot
    // prefetched, so that the misses overlap instead of coming one by one.
    static constexpr std::size_t kQueue = 16;
    struct Pending {
        std::uint32_t key;
        std::uint64_t hash;
    };

    void Queue(std::uint32_t key) {
        Storage& s = *storage_;
        if ((s.keys + queued_ + 1) * 4 > s.slots.size() * 3) {
            while (queued_ > 0) InsertOldest();
            Grow();
        }
        if (queued_ == kQueue) InsertOldest();
        const std::uint64_t hash = Hash(s.Key(key));
        __builtin_prefetch(&s.slots[hash & s.mask], 1);
        queue_[(first_ + queued_) % kQueue] = {key, hash};
        ++queued_;
    }

    void InsertOldest() {
        const Pending next = queue_[first_];
        first_ = (first_ + 1) % kQueue;
        --queued_;
        Insert(next.key, next.hash);
    }

    void Insert(std::uint32_t key, std::uint64_t hash) {
        Storage& s = *storage_;
        const std::string_view text = s.Key(key);
        const std::uint32_t tag = Tag(hash);
        for (std::size_t i = hash & s.mask;; i = (i + 1) & s.mask) {
            Storage::Slot& slot = s.slots[i];
            if (slot.tag == 0) {
                slot = {tag, key};
                break;
            }
            if (slot.tag == tag && s.Key(slot.key) == text) Fault("duplicate key \"" + std::string(text) + "\"");
        }
        ++s.keys;
        if (s.records[key >> 2].flags & Storage::UIAtlas) ++s.uiAtlasKeys;
    }

    // A large table is probed at random: on huge pages its probes stop
    // missing the TLB as well as the cache. Asked for before the first touch.
    static void Allocate(std::vector<Storage::Slot>& slots, std::size_t capacity) {
        slots.reserve(capacity);
        constexpr std::uintptr_t kHuge = 2u << 20;
        const auto begin = (reinterpret_cast<std::uintptr_t>(slots.data()) + kHuge - 1) & ~(kHuge - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(slots.data() + capacity)) & ~(kHuge - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        slots.resize(capacity);
    }

    // Only when the entry count was a guess.
    void Grow() {
        Storage& s = *storage_;
        std::vector<Storage::Slot> old;
        Allocate(old, s.slots.size() * 2);
        old.swap(s.slots);
        s.mask = s.slots.size() - 1;
        for (const auto& slot : old) {
            if (slot.tag == 0) continue;
            std::size_t i = Hash(s.Key(slot.key)) & s.mask;
            while (s.slots[i].tag != 0) i = (i + 1) & s.mask;
            s.slots[i] = slot;
        }
    }

    std::shared_ptr<Storage> storage_;
    Pending queue_[kQueue] = {};
    std::size_t first_ = 0;
    std::size_t queued_ = 0;
};

std::string_view Storage::Key(std::uint32_t key) const {
    const Record& r = records[key >> 2];
    const char* base = text.data() + r.at;
    switch (key & 3) {
        case Bare:
            return {base + r.dirLength + 1, r.nameLength};
        case Full:
            return {base, r.dirLength + 1 + r.nameLength + r.exLength};
        default:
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
    entry.hasName = r.flags & HasName;
    entry.hasEx = r.flags & HasEx;
    entry.hasDir = r.flags & HasDir;
    entry.uiAtlas = r.flags & UIAtlas;
    return entry;
}

const Storage::Slot* Storage::Lookup(std::string_view key, std::uint64_t hash) const {
    const std::uint32_t tag = Tag(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.tag == 0) return nullptr;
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

std::string AssetIndex::Entry::FullPath() const {
    std::string path;
    path.reserve(dir.size() + 1 + name.size() + ex.size());
    return path.append(dir).append(1, '/').append(name).append(ex);
}

AssetIndex::AssetIndex() : AssetIndex(Builder(0, 0).Finish()) {}

AssetIndex::AssetIndex(std::shared_ptr<const Storage> storage, bool uiAtlasOnly)
    : storage_(std::move(storage)),
      uiAtlasOnly_(uiAtlasOnly),
      size_(uiAtlasOnly ? storage_->uiAtlasKeys : storage_->keys) {}

std::optional<AssetIndex> AssetIndex::Read(host::crypto::ByteSpan bytes) {
    ListReader reader(bytes);
    const std::int32_t count = reader.Int32();
    if (count == -1) return std::nullopt;
    if (count < 0) Fault("invalid entry count");
    // Every entry takes at least its member-count byte.
    if (static_cast<std::size_t>(count) > reader.remaining()) Fault("unexpected end of data");
    // UTF-16 text grows by half at most in UTF-8; each entry adds one '/'.
    Builder builder(static_cast<std::size_t>(count), bytes.size() / 2 * 3 + static_cast<std::size_t>(count));
    std::string scratch[3];
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t members = reader.Byte();
        if (members == 255) Fault("null entry");
        if (members > 4) Fault("invalid member count");
        std::optional<std::string_view> name, ex, dir;
        if (members > 0) name = reader.String(scratch[0]);
        if (members > 1) ex = reader.String(scratch[1]);
        if (members > 2) dir = reader.String(scratch[2]);
        const bool uiAtlas = members > 3 && reader.Bool();
        builder.Add(name, ex, dir, uiAtlas);
    }
    return std::move(builder).Finish();
}

AssetIndex AssetIndex::FromEntries(const std::vector<AssetInfo>& entries) {
    std::size_t text = 0;
    for (const auto& e : entries)
        text += e.Name.value_or("").size() + e.Ex.value_or("").size() + e.Dir.value_or("").size() + 1;
    Builder builder(entries.size(), text);
    for (const auto& e : entries) builder.Add(e.Name, e.Ex, e.Dir, e.UIAtlas);
    return std::move(builder).Finish();
}

std::optional<AssetInfo> AssetIndex::at(std::string_view key) const {
    const auto entry = Find(key);
    if (!entry) throw std::out_of_range("asset index: no key \"" + std::string(key) + "\"");
    return entry->Info();
}

AssetIndex AssetIndex::OnlyUIAtlas() const {
    return AssetIndex(storage_, true);
}

std::optional<AssetIndex::Entry> AssetIndex::Find(std::string_view key) const {
    const Storage::Slot* slot = storage_->Lookup(key, Hash(key));
    if (!slot) return std::nullopt;
    Entry entry = storage_->EntryAt(slot->key >> 2);
    if (uiAtlasOnly_ && !entry.uiAtlas) return std::nullopt;
    return entry;
}

}  // namespace resident
