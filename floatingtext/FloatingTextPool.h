#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace resident::Game::FloatingText {

class FloatingTextInstance;

// Quads for all popups. Positions 0 … ActiveCount−1 are the live quads in
// allocation order, so the renderer copies them in one pass. Instances are
// created up front and on growth (in steps of 512), a block at a time, and
// never freed.
class FloatingTextPool {
public:
    static constexpr std::int32_t DefaultCapacity = 4096;
    static constexpr std::int32_t DefaultInitialCapacity = 512;
    static constexpr std::int32_t DefaultGrowthStep = 512;

    explicit FloatingTextPool(std::int32_t capacity);
    FloatingTextPool(std::int32_t initialCapacity, std::int32_t maxCapacity);
    ~FloatingTextPool();
    FloatingTextPool(const FloatingTextPool&) = delete;
    FloatingTextPool& operator=(const FloatingTextPool&) = delete;

    std::span<FloatingTextInstance* const> AllInstances() const { return _instances; }
    std::int32_t Capacity() const { return _capacity; }
    std::int32_t MaxCapacity() const { return _maxCapacity; }
    std::int32_t ActiveCount() const { return _activeCount; }

    // All `count` quads or none; the caller activates what it receives.
    bool TryAllocateAtomic(std::int32_t count, std::span<FloatingTextInstance*> outBuffer, std::int32_t outOffset);
    bool GrowTo(std::int32_t requiredCapacity);
    void Resize(std::int32_t newCapacity);
    // Advances every live quad and moves the finished ones, in order, behind the survivors.
    void UpdateAndRecycleFinished(float deltaTime);
    void RecycleAt(std::int32_t index);
    void ClearAll();

private:
    // One block per growth step, so that quads allocated together sit together in memory.
    std::vector<std::unique_ptr<FloatingTextInstance[]>> _owned;
    std::vector<FloatingTextInstance*> _instances;
    std::vector<FloatingTextInstance*> _recycleBuffer;
    std::int32_t _capacity = 0;
    std::int32_t _maxCapacity = 0;
    std::int32_t _activeCount = 0;
};

}  // namespace resident::Game::FloatingText
