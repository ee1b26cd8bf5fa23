#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/crypto/Bytes.h"
#include "resources/AssetInfo.h"

namespace resident {

// The keys of the asset list and the entries they name, built in one pass.
//
// Every entry is stored once as the text "Dir/NameEx" in one character
// arena, so its three keys (the bare name, the full path and the short path
// below "Assets/zPak/") are views into that text and cost no allocation of
// their own. The keys live in an open-addressing table of 8-byte slots
// holding a hash tag and the entry with the key's kind. A node-per-key map
// spent most of the start-up time allocating. A table larger than a core's
// cache is filled slice by slice (AssetIndex::Builder).
class AssetIndex {
public:
    // One entry, read from the arena. Views stay valid as long as the index.
    struct Entry {
        std::string_view name, ex, dir;
        bool hasName = false, hasEx = false, hasDir = false;
        bool uiAtlas = false;

        AssetInfo Info() const;
        std::string FullPath() const;
    };

    AssetIndex();

    // Decodes the binary list straight into the index. Nothing when the list
    // says "no list". Throws host::InvalidDataError for a fault of the list:
    // truncation, a bad header, a null entry, or a key that is already present.
    static std::optional<AssetIndex> Read(host::crypto::ByteSpan bytes);
    // The same index from entries decoded elsewhere.
    static AssetIndex FromEntries(const std::vector<AssetInfo>& entries);

    // The same keys, answering only for entries whose UIAtlas is set; it
    // shares this index's storage.
    AssetIndex OnlyUIAtlas() const;

    // Nothing when `key` is not a key.
    std::optional<Entry> Find(std::string_view key) const;
    std::size_t count(std::string_view key) const { return Find(key) ? 1 : 0; }
    // The entry of `key` as a record (never empty); throws std::out_of_range
    // when it is not a key, as a map's `at` does.
    std::optional<AssetInfo> at(std::string_view key) const;
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Calls `visit(key, entry)` for every key, in no particular order.
    template <class Visit>
    void ForEach(Visit visit) const;

    class Builder;
    struct Storage;

private:
    explicit AssetIndex(std::shared_ptr<const Storage> storage, bool uiAtlasOnly);
    // Builds with the entries `fill` adds to a Builder.
    template <class Fill>
    static AssetIndex Build(std::size_t entries, std::size_t textBytes, Fill fill);

    std::shared_ptr<const Storage> storage_;
    bool uiAtlasOnly_ = false;
    std::size_t size_ = 0;
};

struct AssetIndex::Storage {
    // Offsets into `text`: the entry's text is dir, '/', name, ex.
    struct Record {
        std::uint32_t at = 0;
        std::uint32_t dirLength = 0;
        std::uint32_t nameLength = 0;
        std::uint32_t exLength = 0;
        std::uint8_t flags = 0;
    };
    enum Flag : std::uint8_t { HasName = 1, HasEx = 2, HasDir = 4, UIAtlas = 8 };
    enum Kind : std::uint32_t { Bare = 0, Full = 1, Short = 2 };

    // A zero tag marks an empty slot; real tags have the top bit set.
    struct Slot {
        std::uint32_t tag;
        std::uint32_t key;  // record << 2 | kind
    };
    // Leaves new slots unwritten: a large table is cleared slice by slice just
    // before its keys go in, while the slice is in the cache.
    template <class T>
    struct Unwritten : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = Unwritten<U>;
        };
        template <class U, class... Args>
        void construct(U* at, Args&&... args) {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
        template <class U>
        void construct(U* at) noexcept {
            ::new (static_cast<void*>(at)) U;
        }
    };

    std::string text;
    std::vector<Record> records;
    std::vector<Slot, Unwritten<Slot>> slots;
    std::size_t mask = 0;
    unsigned bits = 0;  // log2 of the slot count
    std::size_t keys = 0;
    std::size_t uiAtlasKeys = 0;

    std::string_view Key(std::uint32_t key) const;
    Entry EntryAt(std::uint32_t record) const;
    const Slot* Lookup(std::string_view key, std::uint64_t hash) const;
};

template <class Visit>
void AssetIndex::ForEach(Visit visit) const {
    for (const auto& slot : storage_->slots) {
        if (slot.tag == 0) continue;
        Entry entry = storage_->EntryAt(slot.key >> 2);
        if (uiAtlasOnly_ && !entry.uiAtlas) continue;
        visit(storage_->Key(slot.key), entry);
    }
}

}  // namespace resident
