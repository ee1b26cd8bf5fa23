/*
 * Holds one field's name, kind and three conversion functions, and forwards Read, Write and Copy
 * to them, so callers can handle a field without knowing its C++ type.
 */
#include "host/object/FieldDescriptor.h"

namespace resident::host {

FieldDescriptor::FieldDescriptor(std::string name, FieldKind kind, std::optional<FieldKind> elementKind, Reader read,
                                 Writer write, Copier copy)
    : name_(std::move(name)),
      kind_(kind),
      elementKind_(elementKind),
      read_(std::move(read)),
      write_(std::move(write)),
      copy_(std::move(copy)) {}

bool FieldDescriptor::Read(Component& target, const nlohmann::json& value, const FieldContext& context,
                           std::string& problem) const {
    return read_(target, value, context, problem);
}

nlohmann::json FieldDescriptor::Write(const Component& source, const FieldContext& context,
                                      std::string& problem) const {
    return write_(source, context, problem);
}

// With a copier built by ForAccessors the value goes through the field's setter, so whatever the
// setter does also happens during cloning.
void FieldDescriptor::Copy(const Component& from, Component& to, const FieldContext& context) const {
    copy_(from, to, context);
}

}  // namespace resident::host
