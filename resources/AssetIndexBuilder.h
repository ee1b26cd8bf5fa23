#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "resources/AssetIndex.h"

namespace resident {

// Fills an index's storage entry by entry, refusing a key that is already
// present.
//
// A key lands on a random slot. While the table fits the cache that costs
// little, and keys are put in as they come (Direct). A table many times the
// core's cache would make every landing a trip to memory, so there (Staged)
// the keys are only hashed while the list is read, kept as (tag, key) pairs,
// then grouped by the slice of the table they land in and put in slice by
// slice: each slice stays in the cache while its keys go in. Both give a
// table with the same keys; a staged build of a faulty list only says that
// it is faulty (AssetIndex builds such a list again directly, whose order of
// checks decides which fault is named).
class AssetIndex::Builder {
public:
    enum class Mode { Direct, Staged };

    // The mode a list of `entries` entries is built in.
    static Mode ModeFor(std::size_t entries);

    Builder(std::size_t entries, std::size_t textBytes, Mode mode);

    void Add(std::optional<std::string_view> name, std::optional<std::string_view> ex,
             std::optional<std::string_view> dir, bool uiAtlas);

    AssetIndex Finish() &&;

private:
    static constexpr std::size_t kQueue = 16;
    struct Pending {
        std::uint32_t key;
        std::uint64_t hash;
    };

    void Key(std::uint32_t key);
    void Queue(std::uint32_t key);
    void InsertOldest();
    void Insert(std::uint32_t key, std::uint64_t hash);
    void Grow();
    void Stage(std::uint32_t key);
    void PlaceStaged();
    void Place(Storage::Slot staged);
    [[gnu::noinline]] void RefuseRepeat(Storage::Slot present, Storage::Slot staged) const;
    void ClearThrough(std::size_t slot);
    std::size_t GroupOf(std::uint32_t tag) const;

    Mode mode_;
    std::shared_ptr<Storage> storage_;
    // Direct: keys waiting for their prefetched slot.
    Pending queue_[kQueue] = {};
    std::size_t first_ = 0;
    std::size_t queued_ = 0;
    // Staged: how many keys there are so far, and how many land in each group.
    std::size_t stagedCount_ = 0;
    unsigned groupBits_ = 0;
    std::unique_ptr<std::size_t[]> groupSizes_;
    std::size_t cleared_ = 0;  // slots below this one have been cleared
};

}  // namespace resident
