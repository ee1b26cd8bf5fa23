/*
 * Stores named shader inputs in a flat list searched from the front, which keeps entries in the
 * order they were first set. Setters go through Slot, which finds or appends the entry and stamps
 * its kind; getters go through Find and check that kind. A name therefore holds one kind at a
 * time, and the last setter decides it.
 */
#include "host/graphics/PropertyBlock.h"

namespace resident::host {

// The returned reference holds only until the next new name, which may move the entries. Only the
// kind changes on reuse; the caller fills the field that belongs to it.
PropertyBlock::Entry& PropertyBlock::Slot(std::string_view name, Kind kind) {
    for (auto& e : entries_)
        if (e.name == name) {
            e.kind = kind;
            return e;
        }
    Entry& e = entries_.emplace_back();
    e.name = name;
    e.kind = kind;
    return e;
}

void PropertyBlock::SetFloat(std::string_view name, float value) {
    Slot(name, Kind::Float).value = {value, 0, 0, 0};
}

void PropertyBlock::SetVector(std::string_view name, Vec4 value) {
    Slot(name, Kind::Vector).value = value;
}

void PropertyBlock::SetColor(std::string_view name, Color value) {
    // Colours share the Vector kind, so GetVector reads a colour and GetColor reads a vector.
    Slot(name, Kind::Vector).value = {value.r, value.g, value.b, value.a};
}

void PropertyBlock::SetVectorArray(std::string_view name, std::span<const Vec4> values) {
    // Copies the values; assign keeps the array's capacity, so a refill of the same length does
    // not allocate.
    Slot(name, Kind::VectorArray).array.assign(values.begin(), values.end());
}

void PropertyBlock::SetTexture(std::string_view name, const Texture* texture) {
    Slot(name, Kind::Texture).texture = texture;
}

void PropertyBlock::SetBuffer(std::string_view name, const GpuBuffer* buffer) {
    Slot(name, Kind::Buffer).buffer = buffer;
}

const PropertyBlock::Entry* PropertyBlock::Find(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

float PropertyBlock::GetFloat(std::string_view name) const {
    const Entry* e = Find(name);
    // A missing name and a name of another kind both read as 0; Has tells whether the name exists,
    // whatever its kind.
    return e && e->kind == Kind::Float ? e->value.x : 0.0f;
}

Vec4 PropertyBlock::GetVector(std::string_view name) const {
    const Entry* e = Find(name);
    return e && e->kind == Kind::Vector ? e->value : Vec4{};
}

Color PropertyBlock::GetColor(std::string_view name) const {
    Vec4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}

std::span<const Vec4> PropertyBlock::GetVectorArray(std::string_view name) const {
    const Entry* e = Find(name);
    // The span points into the entry, so it ends with the next change to the array or to the list
    // of entries.
    return e && e->kind == Kind::VectorArray ? std::span<const Vec4>(e->array) : std::span<const Vec4>();
}

const Texture* PropertyBlock::GetTexture(std::string_view name) const {
    const Entry* e = Find(name);
    return e && e->kind == Kind::Texture ? e->texture : nullptr;
}

const GpuBuffer* PropertyBlock::GetBuffer(std::string_view name) const {
    const Entry* e = Find(name);
    return e && e->kind == Kind::Buffer ? e->buffer : nullptr;
}

}  // namespace resident::host
