#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "host/object/FieldDescriptor.h"

namespace resident::host {

class Component;

// A component type known to the registry by name: how to make one and which
// fields templates and clones carry.
class TypeDescriptor {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    TypeDescriptor(std::string name, std::type_index type, Factory factory);

    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    const std::vector<FieldDescriptor>& fields() const { return fields_; }
    // Exact, case-sensitive match; null when the type has no such field.
    const FieldDescriptor* FindField(std::string_view fieldName) const;
    std::unique_ptr<Component> Create() const { return factory_(); }

    // A field of the same name is replaced, so registering a type again is harmless.
    void AddField(FieldDescriptor field);

private:
    std::string name_;
    std::type_index type_;
    Factory factory_;
    std::vector<FieldDescriptor> fields_;
};

}  // namespace resident::host
