/*
 * Keeps component types in two maps: one by name, which owns the descriptors, and one by C++ type,
 * which points at the same objects. Add fills both and Unregister removes from both, so the two
 * lookups agree. Create goes from a name through its descriptor to a new component; FindFor and
 * the naming methods go from a live component back to its descriptor.
 */
#include "host/object/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <unordered_map>

#include "host/Errors.h"
#include "host/scene/Component.h"

namespace resident::host {
namespace {

struct Tables {
    // std::less<> lets lookups take a string_view without building a std::string.
    std::map<std::string, std::unique_ptr<TypeDescriptor>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeDescriptor*> byType;
};

// One table for the whole process: the library and every loaded module share it.
Tables& tables() {
    static Tables instance;
    return instance;
}

// __cxa_demangle returns a malloc'd buffer, so std::free must release it; a name it cannot decode
// is returned still mangled.
std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

}  // namespace

// Both clashes are checked before either map changes, so those throws leave the registry as it
// was. With Mover registered as "Mover", repeating that pair returns the old descriptor and drops
// the new factory, while Mover under "Walker" throws.
TypeDescriptor& TypeRegistry::Add(std::string name, std::type_index type, TypeDescriptor::Factory factory) {
    if (name.empty()) throw ArgumentError("a component type needs a non-empty name");
    auto& t = tables();
    if (auto it = t.byName.find(name); it != t.byName.end()) {
        if (it->second->type() == type) return *it->second;
        throw ArgumentError("component type name '" + name + "' is already registered for " +
                            Demangle(it->second->type().name()));
    }
    if (auto it = t.byType.find(type); it != t.byType.end())
        throw ArgumentError(Demangle(type.name()) + " is already registered as '" + it->second->name() + "'");
    auto descriptor = std::make_unique<TypeDescriptor>(name, type, std::move(factory));
    TypeDescriptor& added = *descriptor;
    t.byType.emplace(type, descriptor.get());
    t.byName.emplace(std::move(name), std::move(descriptor));
    return added;
}

bool TypeRegistry::Unregister(std::string_view name) {
    auto& t = tables();
    auto it = t.byName.find(name);
    if (it == t.byName.end()) return false;
    // The by-type entry goes first because its key is read from the descriptor that the next erase
    // destroys.
    t.byType.erase(it->second->type());
    t.byName.erase(it);
    return true;
}

std::unique_ptr<Component> TypeRegistry::Create(std::string_view name) {
    const TypeDescriptor* type = Find(name);
    return type ? type->Create() : nullptr;
}

const TypeDescriptor* TypeRegistry::Find(std::string_view name) {
    auto& t = tables();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

const TypeDescriptor* TypeRegistry::Find(std::type_index type) {
    auto& t = tables();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

// Bases are not tried: a class derived from a registered one is not found until it is registered
// itself.
const TypeDescriptor* TypeRegistry::FindFor(const Component& component) {
    return Find(std::type_index(typeid(component)));
}

std::string_view TypeRegistry::TypeNameOf(const Component& component) {
    const TypeDescriptor* type = FindFor(component);
    return type ? std::string_view(type->name()) : std::string_view();
}

std::vector<std::string> TypeRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& entry : tables().byName) names.push_back(entry.first);
    return names;
}

std::string TypeRegistry::DescribeType(const Component& component) {
    std::string_view name = TypeNameOf(component);
    // Add refuses empty names, so an empty name here means the type is unregistered.
    return name.empty() ? Demangle(typeid(component).name()) : std::string(name);
}

}  // namespace resident::host
