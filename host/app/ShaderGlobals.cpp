#include "host/app/ShaderGlobals.h"

namespace resident::host {
namespace {

struct GlobalsState {
    ShaderGlobals::FloatTable floats;
    ShaderGlobals::VectorTable vectors;
    std::uint64_t revision = 0;
};

GlobalsState& State() {
    static GlobalsState state;
    return state;
}

template <class Table, class Value>
void Put(Table& table, std::string_view name, Value value) {
    auto it = table.find(name);
    if (it == table.end())
        table.emplace(std::string(name), value);
    else
        it->second = value;
    ++State().revision;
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
    ++s.revision;
}

}  // namespace resident::host
