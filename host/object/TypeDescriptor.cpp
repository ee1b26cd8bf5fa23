/*
 * Looks up and registers the fields of one component type by name, keeping names unique.
 */
#include "host/object/TypeDescriptor.h"

#include <algorithm>

namespace resident::host {

TypeDescriptor::TypeDescriptor(std::string name, std::type_index type, Factory factory)
    : name_(std::move(name)), type_(type), factory_(std::move(factory)) {}

// The result points into fields_, so a later AddField can make it dangle.
const FieldDescriptor* TypeDescriptor::FindField(std::string_view fieldName) const {
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& f) { return f.name() == fieldName; });
    return it == fields_.end() ? nullptr : &*it;
}

void TypeDescriptor::AddField(FieldDescriptor field) {
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& f) { return f.name() == field.name(); });
    // Replacing in place keeps the field's position in the list.
    if (it != fields_.end())
        *it = std::move(field);
    else
        fields_.push_back(std::move(field));
}

}  // namespace resident::host
