#include "resources/AssetIndexBuilder.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <string>

#include "host/Errors.h"
#include "resources/AssetKeyHash.h"

namespace resident {

namespace {

using Storage = AssetIndex::Storage;
using asset_key::Hash;
using asset_key::Tag;
constexpr std::string_view kZPak = "Assets/zPak/";

// Tables of up to 2^kDirectBits slots (1 MiB, a core's L2) are built
// directly; larger ones in slices of 2^kSliceBits slots (256 KiB). At 100 k
// entries (4 MiB) both ways take the same time; at 1 M (32 MiB) staging
// takes 40 % less.
constexpr unsigned kDirectBits = 17;
constexpr unsigned kSliceBits = 15;
constexpr std::size_t kAhead = 8;

std::size_t SlotsFor(std::size_t entries) {
    // At most three keys per entry, the table at most 75 % full.
    return std::bit_ceil(std::max<std::size_t>(16, entries * 4));
}

[[noreturn]] void Fault(const std::string& what) {
    throw host::InvalidDataError("asset list: " + what);
}

// Large buffers are written once front to back, the table is probed at
// random: on huge pages they take a page fault per 2 MiB instead of per
// 4 KiB, and the table's probes stop missing the TLB. Asked for before the
// first touch.
void AdviseHugePages(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = 2u << 20;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const auto begin = (at + kHuge - 1) & ~(kHuge - 1);
    const auto end = (at + bytes) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

using Slots = decltype(Storage::slots);

// Unwritten when `clear` is false.
void AllocateSlots(Slots& slots, std::size_t capacity, bool clear) {
    slots.reserve(capacity);
    AdviseHugePages(slots.data(), capacity * sizeof(Storage::Slot));
    if (clear) return slots.assign(capacity, Storage::Slot{});
    slots.resize(capacity);
}

template <class T>
std::unique_ptr<T[]> Uninitialised(std::size_t count) {
    auto buffer = std::make_unique_for_overwrite<T[]>(count);
    AdviseHugePages(buffer.get(), count * sizeof(T));
    return buffer;
}

}  // namespace

AssetIndex::Builder::Mode AssetIndex::Builder::ModeFor(std::size_t entries) {
    const auto bits = static_cast<unsigned>(std::countr_zero(SlotsFor(entries)));
    return bits > kDirectBits && bits <= 31 ? Mode::Staged : Mode::Direct;
}

AssetIndex::Builder::Builder(std::size_t entries, std::size_t textBytes, Mode mode)
    : mode_(mode), storage_(std::make_shared<Storage>()) {
    Storage& s = *storage_;
    s.records.reserve(entries);
    AdviseHugePages(s.records.data(), entries * sizeof(Storage::Record));
    s.text.reserve(textBytes);
    AdviseHugePages(s.text.data(), textBytes);
    AllocateSlots(s.slots, SlotsFor(entries), mode == Mode::Direct);
    s.mask = s.slots.size() - 1;
    s.bits = static_cast<unsigned>(std::countr_zero(s.slots.size()));
    if (mode_ == Mode::Direct) return;
    groupBits_ = s.bits - kSliceBits;
    groupSizes_ = std::make_unique<std::size_t[]>(std::size_t{1} << groupBits_);
}

void AssetIndex::Builder::Add(std::optional<std::string_view> name, std::optional<std::string_view> ex,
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
    const bool hasShort = dir && dir->starts_with(kZPak);
    // Counted here rather than per insert: a list that keeps every key is the
    // only one that gets an index, and this saves a look at the record per key.
    if (uiAtlas) s.uiAtlasKeys += hasShort ? 3 : 2;
    Key(index << 2 | Storage::Bare);
    Key(index << 2 | Storage::Full);
    if (hasShort) Key(index << 2 | Storage::Short);
}

AssetIndex AssetIndex::Builder::Finish() && {
    if (mode_ == Mode::Staged) {
        PlaceStaged();
    } else {
        while (queued_ > 0) InsertOldest();
    }
    return AssetIndex(std::move(storage_), false);
}

void AssetIndex::Builder::Key(std::uint32_t key) {
    if (mode_ == Mode::Staged) return Stage(key);
    Queue(key);
}

// Each key lands on a random slot, and past a few thousand entries every
// landing is a cache miss. Keys wait here a few places, their slot
// prefetched, so that the misses overlap instead of coming one by one.
void AssetIndex::Builder::Queue(std::uint32_t key) {
    Storage& s = *storage_;
    if ((s.keys + queued_ + 1) * 4 > s.slots.size() * 3) {
        while (queued_ > 0) InsertOldest();
        Grow();
    }
    if (queued_ == kQueue) InsertOldest();
    const std::uint64_t hash = Hash(s.Key(key));
    __builtin_prefetch(&s.slots[asset_key::Home(hash, s.bits)], 1);
    queue_[(first_ + queued_) % kQueue] = {key, hash};
    ++queued_;
}

void AssetIndex::Builder::InsertOldest() {
    const Pending next = queue_[first_];
    first_ = (first_ + 1) % kQueue;
    --queued_;
    Insert(next.key, next.hash);
}

void AssetIndex::Builder::Insert(std::uint32_t key, std::uint64_t hash) {
    Storage& s = *storage_;
    const std::string_view text = s.Key(key);
    const std::uint32_t tag = Tag(hash);
    for (std::size_t i = asset_key::Home(hash, s.bits);; i = (i + 1) & s.mask) {
        Storage::Slot& slot = s.slots[i];
        if (slot.tag == 0) {
            slot = {tag, key};
            break;
        }
        if (slot.tag == tag && s.Key(slot.key) == text) Fault("duplicate key \"" + std::string(text) + "\"");
    }
    ++s.keys;
}

// Only when the entry count was a guess.
void AssetIndex::Builder::Grow() {
    Storage& s = *storage_;
    Slots old;
    AllocateSlots(old, s.slots.size() * 2, true);
    old.swap(s.slots);
    s.mask = s.slots.size() - 1;
    s.bits = static_cast<unsigned>(std::countr_zero(s.slots.size()));
    for (const auto& slot : old) {
        if (slot.tag == 0) continue;
        std::size_t i = asset_key::Home(Hash(s.Key(slot.key)), s.bits);
        while (s.slots[i].tag != 0) i = (i + 1) & s.mask;
        s.slots[i] = slot;
    }
}

std::size_t AssetIndex::Builder::GroupOf(std::uint32_t tag) const {
    return static_cast<std::uint32_t>(tag << 1) >> (32 - groupBits_);
}

// The key's text was just written, so hashing it here costs no miss. The
// pairs wait in the table itself, which has room for a third more keys than
// any list can have, so the only memory the build adds is one copy of them.
void AssetIndex::Builder::Stage(std::uint32_t key) {
    const std::uint32_t tag = Tag(Hash(storage_->Key(key)));
    storage_->slots[stagedCount_++] = {tag, key};
    ++groupSizes_[GroupOf(tag)];
}

// Grouping keeps list order within a group, so the keys of one home slot go
// in as they came. A probe may run past its slice's end into the next slice
// (or from the last into the first); that slot is simply taken early, as a
// direct build would take it. So the next slice is cleared before a group
// goes in, and further ones if a probe ever gets there.
void AssetIndex::Builder::PlaceStaged() {
    Storage& s = *storage_;
    const std::size_t groups = std::size_t{1} << groupBits_;
    auto next = std::make_unique_for_overwrite<std::size_t[]>(groups);
    for (std::size_t g = 0, at = 0; g < groups; ++g) {
        next[g] = at;
        at += groupSizes_[g];
    }
    auto grouped = Uninitialised<Storage::Slot>(stagedCount_);
    for (std::size_t i = 0; i < stagedCount_; ++i) grouped[next[GroupOf(s.slots[i].tag)]++] = s.slots[i];
    const std::size_t slice = std::size_t{1} << kSliceBits;
    for (std::size_t g = 0, i = 0; g < groups; ++g) {
        ClearThrough(std::min((g + 2) * slice, s.slots.size()) - 1);
        // The slice is in L2; fetching each home a few keys ahead into L1
        // shortens the wait on the probe's first load.
        for (const std::size_t end = next[g]; i < end; ++i) {
            if (i + kAhead < end)
                __builtin_prefetch(&s.slots[asset_key::HomeOfTag(grouped[i + kAhead].tag, s.bits)], 1, 3);
            Place(grouped[i]);
        }
    }
    s.keys = stagedCount_;
}

// The probe loop is the build's hottest: it keeps the table's fields in
// registers, and leaves the rare tag match to a call of its own.
void AssetIndex::Builder::Place(Storage::Slot staged) {
    Storage::Slot* const slots = storage_->slots.data();
    const std::size_t mask = storage_->mask;
    std::size_t i = asset_key::HomeOfTag(staged.tag, storage_->bits);
    for (;; i = (i + 1) & mask) {
        if (i >= cleared_) [[unlikely]]
            ClearThrough(i);
        const std::uint32_t tag = slots[i].tag;
        if (tag == 0) break;
        if (tag == staged.tag) [[unlikely]]
            RefuseRepeat(slots[i], staged);
    }
    slots[i] = staged;
}

void AssetIndex::Builder::RefuseRepeat(Storage::Slot present, Storage::Slot staged) const {
    const std::string_view key = storage_->Key(staged.key);
    if (storage_->Key(present.key) == key) Fault("duplicate key \"" + std::string(key) + "\"");
}

void AssetIndex::Builder::ClearThrough(std::size_t slot) {
    if (slot < cleared_) return;
    auto& slots = storage_->slots;
    std::fill(slots.begin() + static_cast<std::ptrdiff_t>(cleared_),
              slots.begin() + static_cast<std::ptrdiff_t>(slot) + 1, Storage::Slot{});
    cleared_ = slot + 1;
}

}  // namespace resident
