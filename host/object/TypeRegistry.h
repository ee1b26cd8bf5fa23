#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/object/FieldDescriptor.h"
#include "host/object/TypeDescriptor.h"

namespace resident::host {

class Component;

// Adds field descriptors to a type just registered:
//   TypeRegistry::Register<Mover>("Mover").Field("speed", &Mover::speed).Field("target",
//   &Mover::target);
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeDescriptor& type) : type_(&type) {}

    template <class V, class C>
    requires(std::is_base_of_v<C, T>&& std::is_member_object_pointer_v<V C::*>) TypeBuilder& Field(std::string name,
                                                                                                   V C::*member) {
        type_->AddField(FieldDescriptor::ForMember<T>(std::move(name), member));
        return *this;
    }
    // A field behind accessors: `get(const T&)` returns the value, `set(T&, value)` stores it.
    template <class Get, class Set>
    TypeBuilder& Field(std::string name, Get get, Set set) {
        type_->AddField(FieldDescriptor::ForAccessors<T>(std::move(name), std::move(get), std::move(set)));
        return *this;
    }

    const TypeDescriptor& descriptor() const { return *type_; }

private:
    TypeDescriptor* type_;
};

// The process-wide table of component types by name. The resident layer
// registers its types at start-up; the downloaded main-logic module registers
// its own when it loads and unregisters them before it is unloaded (the
// descriptors hold code from the module). Names compare exactly. Descriptors
// returned here stay valid until their type is unregistered.
class TypeRegistry {
public:
    // Registering the same type under the same name again returns the existing
    // entry. Throws ArgumentError for an empty name, a name taken by another
    // type, or a type already registered under another name.
    template <class T>
    static TypeBuilder<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only components are registered");
        static_assert(std::is_default_constructible_v<T>, "templates create components without arguments");
        TypeDescriptor& type = Add(std::move(name), std::type_index(typeid(T)),
                                   [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
        return TypeBuilder<T>(type);
    }
    // Returns false when no type has that name.
    static bool Unregister(std::string_view name);

    // A new component of the named type, or null when the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    static const TypeDescriptor* Find(std::string_view name);
    static const TypeDescriptor* Find(std::type_index type);
    // The descriptor of the component's exact dynamic type.
    static const TypeDescriptor* FindFor(const Component& component);
    // The registered name of the component's exact type, "" when unregistered.
    static std::string_view TypeNameOf(const Component& component);
    static std::vector<std::string> Names();

    // For messages: the registered name, or the readable C++ type name.
    static std::string DescribeType(const Component& component);

private:
    static TypeDescriptor& Add(std::string name, std::type_index type, TypeDescriptor::Factory factory);
};

}  // namespace resident::host
