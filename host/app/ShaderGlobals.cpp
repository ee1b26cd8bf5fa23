/*
 * Holds named float and four-component shader values for the current engine, with a revision
 * number that tells readers when the tables changed. The setters end in Put, which stores the
 * value and takes a fresh revision; Clear empties both tables and does the same. Lookups never add
 * a name.
 */
#include "host/app/ShaderGlobals.h"

#include <atomic>

#include "host/scene/Engine.h"

namespace resident::host {
namespace {

// Compiled shaders outlive engines and remember the revision they applied, so
// revisions never repeat across engines: a new engine's empty table is a change.
std::uint64_t NextRevision() {
    // Atomic, so that calls from several threads still get different numbers. The first one handed
    // out is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

struct GlobalsState final : EngineService {
    explicit GlobalsState(Engine&) {}
    ShaderGlobals::FloatTable floats;
    ShaderGlobals::VectorTable vectors;
    std::uint64_t revision = NextRevision();
};

GlobalsState& State() {
    return Engine::Current().Service<GlobalsState>();
}

// The tables compare keys with std::less<>, so the lookup works on the string_view itself and a
// std::string is built only for a new name.
template <class Table, class Value>
void Put(Table& table, std::string_view name, Value value) {
    auto it = table.find(name);
    if (it == table.end())
        table.emplace(std::string(name), value);
    else
        it->second = value;
    // Taken even when the stored value was the same. The table passed in has to belong to the
    // current engine, since that is the one whose revision moves.
    State().revision = NextRevision();
}

template <class Table, class Value>
Value Get(const Table& table, std::string_view name, Value defaultValue) {
    auto it = table.find(name);
    return it == table.end() ? defaultValue : it->second;
}

}  // namespace

void ShaderGlobals::SetFloat(std::string_view name, float value) {
    Put(State().floats, name, value);
}
void ShaderGlobals::SetVector(std::string_view name, Vec4 value) {
    Put(State().vectors, name, value);
}
void ShaderGlobals::SetColor(std::string_view name, Color value) {
    SetVector(name, Vec4{value.r, value.g, value.b, value.a});
}

float ShaderGlobals::GetFloat(std::string_view name, float defaultValue) {
    return Get(State().floats, name, defaultValue);
}

Vec4 ShaderGlobals::GetVector(std::string_view name, Vec4 defaultValue) {
    return Get(State().vectors, name, defaultValue);
}

// The default makes the trip through a vector too, so a missing name gives back its four
// components unchanged.
Color ShaderGlobals::GetColor(std::string_view name, Color defaultValue) {
    Vec4 v = GetVector(name, Vec4{defaultValue.r, defaultValue.g, defaultValue.b, defaultValue.a});
    return {v.x, v.y, v.z, v.w};
}

bool ShaderGlobals::HasFloat(std::string_view name) {
    return State().floats.contains(name);
}
bool ShaderGlobals::HasVector(std::string_view name) {
    return State().vectors.contains(name);
}

const ShaderGlobals::FloatTable& ShaderGlobals::floats() {
    return State().floats;
}
const ShaderGlobals::VectorTable& ShaderGlobals::vectors() {
    return State().vectors;
}
std::uint64_t ShaderGlobals::revision() {
    return State().revision;
}

void ShaderGlobals::Clear() {
    auto& s = State();
    s.floats.clear();
    s.vectors.clear();
    // A new number and not a reset to zero, so readers that remember the old one notice the tables
    // are empty.
    s.revision = NextRevision();
}

}  // namespace resident::host
