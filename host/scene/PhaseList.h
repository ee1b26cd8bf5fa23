#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace resident::host {

class Component;

// The live components that override one per-frame hook, in the order they
// went live. Whether the frame loop may call an entry (started, not
// destroyed) rides in the low bit of its pointer, so the walk decides without
// reading the component: the flags sit on another cache line than the one the
// call itself loads. A component that goes away leaves a hole; Compact drops
// the holes at the end of the frame.
class PhaseList {
public:
    // The slot of the new entry.
    std::size_t Append(Component* c, bool callable) {
        entries_.push_back(Encode(c, callable));
        return entries_.size() - 1;
    }
    bool Holds(std::size_t slot, const Component* c) const {
        return slot < entries_.size() && Decode(entries_[slot]) == c;
    }
    void SetCallable(std::size_t slot, bool callable) { entries_[slot] = Encode(Decode(entries_[slot]), callable); }
    void Clear(std::size_t slot) { entries_[slot] = kHole; }

    std::size_t size() const { return entries_.size(); }
    // The component in `slot` when the loop may call it, otherwise null.
    Component* Callable(std::size_t slot) const {
        const std::uintptr_t e = entries_[slot];
        // All ones when the skip bit is clear, zero when set: the walk tests once.
        const std::uintptr_t keep = (e & kSkip) - 1;
        return reinterpret_cast<Component*>(e & keep);
    }
    // The component in `slot` whatever its state (null for a hole).
    Component* At(std::size_t slot) const { return Decode(entries_[slot]); }

    // Drops the holes and tells each component that stays its new slot.
    template <class F>
    void Compact(F&& moved) {
        std::size_t out = 0;
        for (const std::uintptr_t e : entries_) {
            Component* c = Decode(e);
            if (!c) continue;
            moved(*c, out);
            entries_[out++] = e;
        }
        entries_.resize(out);
    }

private:
    static constexpr std::uintptr_t kSkip = 1;
    static constexpr std::uintptr_t kHole = kSkip;  // no component, never called

    static std::uintptr_t Encode(Component* c, bool callable) {
        return reinterpret_cast<std::uintptr_t>(c) | (callable ? 0 : kSkip);
    }
    static Component* Decode(std::uintptr_t e) { return reinterpret_cast<Component*>(e & ~kSkip); }

    std::vector<std::uintptr_t> entries_;
};

}  // namespace resident::host
