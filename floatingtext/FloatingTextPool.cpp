/*
 * Hands out quads from one pointer list split at the active count: live quads in front, free ones
 * behind. Allocating moves the split forward, and the per-frame sweep packs the survivors to the
 * front and moves it back. Quads themselves never move in memory, only their pointers are
 * reordered, so a pointer stays valid as long as the pool.
 */
#include "floatingtext/FloatingTextPool.h"

#include <algorithm>

#include "floatingtext/FloatingTextInstance.h"

namespace resident::Game::FloatingText {

FloatingTextPool::FloatingTextPool(std::int32_t capacity) : FloatingTextPool(capacity, capacity) {}

FloatingTextPool::FloatingTextPool(std::int32_t initialCapacity, std::int32_t maxCapacity)
    : _maxCapacity(std::max(1, maxCapacity)) {
    // The start size is held between 1 and the maximum: 0 gives 1, and 8000 with a maximum of 4096
    // gives 4096.
    Resize(initialCapacity <= 0 ? 1 : std::min(initialCapacity, _maxCapacity));
}

FloatingTextPool::~FloatingTextPool() = default;

void FloatingTextPool::Resize(std::int32_t newCapacity) {
    // Never shrinks. The maximum is applied by the constructor and GrowTo, not here.
    if (newCapacity <= _capacity) return;
    _instances.resize(static_cast<std::size_t>(newCapacity));
    auto& block = _owned.emplace_back(
        std::make_unique<FloatingTextInstance[]>(static_cast<std::size_t>(newCapacity - _capacity)));
    for (std::int32_t i = _capacity; i < newCapacity; ++i) {
        FloatingTextInstance& instance = block[static_cast<std::size_t>(i - _capacity)];
        // Ids run on across blocks: growing from 512 to 1024 numbers the new quads 512 to 1023.
        instance.Initialize(i);
        _instances[static_cast<std::size_t>(i)] = &instance;
    }
    _recycleBuffer.assign(static_cast<std::size_t>(newCapacity), nullptr);
    _capacity = newCapacity;
}

bool FloatingTextPool::GrowTo(std::int32_t requiredCapacity) {
    if (requiredCapacity > _maxCapacity) return false;
    if (requiredCapacity <= _capacity) return true;
    // Rounds up to whole steps: needing 1030 with 512 present gives (518 + 511) / 512 = 2 steps,
    // so 1536.
    std::int32_t steps = (requiredCapacity - _capacity + DefaultGrowthStep - 1) / DefaultGrowthStep;
    Resize(std::min(_maxCapacity, _capacity + steps * DefaultGrowthStep));
    return _capacity >= requiredCapacity;
}

bool FloatingTextPool::TryAllocateAtomic(std::int32_t count, std::span<FloatingTextInstance*> outBuffer,
                                         std::int32_t outOffset) {
    if (count <= 0) return true;
    // Tested before any growth, so a refused request leaves the pool as it was.
    if (outOffset < 0 || outBuffer.size() < static_cast<std::size_t>(outOffset) + static_cast<std::size_t>(count))
        return false;
    if (_activeCount + count > _capacity && !GrowTo(_activeCount + count)) return false;
    std::copy_n(_instances.begin() + _activeCount, count, outBuffer.begin() + outOffset);
    // The quads count as live before they are activated. One left inactive is skipped by Update
    // and kept by every sweep.
    _activeCount += count;
    return true;
}

void FloatingTextPool::UpdateAndRecycleFinished(float deltaTime) {
    std::size_t survivors = 0, recycled = 0;
    // A popup's quads sit side by side (allocated together, swept together),
    // so its curves are evaluated once for all of them.
    FloatingTextPoseCache cache;
    // Spawns and sweeps shuffle the order of the quads against their places in
    // memory over time, so the walk asks for its quads a few steps ahead.
    constexpr std::size_t kAhead = 8;
    const auto count = static_cast<std::size_t>(_activeCount);
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kAhead < count) {
            // A quad spans three cache lines; the walk reads all of them.
            const auto* ahead = reinterpret_cast<const char*>(_instances[k + kAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + sizeof(FloatingTextInstance) - 1);
        }
        FloatingTextInstance* instance = _instances[k];
        instance->Update(deltaTime, cache);
        if (instance->State == FloatingTextState::Finished) {
            instance->Deactivate();
            // Set aside because a later survivor may take its place in the list. With B and D
            // finished, A B C D becomes A C, then B D is appended.
            _recycleBuffer[recycled++] = instance;
        } else {
            // The write position never passes k, so no unread pointer is overwritten.
            _instances[survivors++] = instance;
        }
    }
    for (std::size_t i = 0; i < recycled; ++i) {
        _instances[survivors + i] = _recycleBuffer[i];
        _recycleBuffer[i] = nullptr;
    }
    _activeCount = static_cast<std::int32_t>(survivors);
}

void FloatingTextPool::RecycleAt(std::int32_t index) {
    if (index < 0 || index >= _activeCount) return;
    auto i = static_cast<std::size_t>(index), last = static_cast<std::size_t>(_activeCount - 1);
    _instances[i]->Deactivate();
    // The last live quad takes the freed place, which costs no shifting but breaks allocation
    // order. A caller walking upward must look at the same index again.
    std::swap(_instances[i], _instances[last]);
    --_activeCount;
}

void FloatingTextPool::ClearAll() {
    for (std::size_t i = 0; i < static_cast<std::size_t>(_activeCount); ++i) _instances[i]->Deactivate();
    _activeCount = 0;
}

}  // namespace resident::Game::FloatingText
