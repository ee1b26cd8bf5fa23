#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/Color.h"
#include "host/math/Vector.h"

namespace resident::host {

class Texture;
class GpuBuffer;

// Per-draw shader inputs by name. Setting a name that already exists reuses
// its storage, so a block refilled every frame allocates nothing after the
// first frame. Textures and buffers are referenced, not owned.
class PropertyBlock {
public:
    enum class Kind { Float, Vector, VectorArray, Texture, Buffer };

    struct Entry {
        std::string name;
        Kind kind = Kind::Float;
        Vec4 value;
        std::vector<Vec4> array;
        const Texture* texture = nullptr;
        const GpuBuffer* buffer = nullptr;
        // Where the last program that used this entry keeps it.
        mutable unsigned boundProgram = 0;
        mutable int location = -1;
    };

    void SetFloat(std::string_view name, float value);
    void SetVector(std::string_view name, Vec4 value);
    void SetColor(std::string_view name, Color value);
    void SetVectorArray(std::string_view name, std::span<const Vec4> values);
    void SetTexture(std::string_view name, const Texture* texture);
    void SetBuffer(std::string_view name, const GpuBuffer* buffer);
    void Clear() { entries_.clear(); }

    const Entry* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    float GetFloat(std::string_view name) const;
    Vec4 GetVector(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    std::span<const Vec4> GetVectorArray(std::string_view name) const;
    const Texture* GetTexture(std::string_view name) const;
    const GpuBuffer* GetBuffer(std::string_view name) const;

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    Entry& Slot(std::string_view name, Kind kind);
    std::vector<Entry> entries_;
};

}  // namespace resident::host
