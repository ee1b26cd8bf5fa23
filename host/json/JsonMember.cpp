#include "host/json/JsonMember.h"

#include "host/text/IgnoreCase.h"

namespace resident::host::json {

const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name, Keys keys) {
    if (!object.is_object()) return nullptr;
    if (auto exact = object.find(name); exact != object.end()) return &*exact;
    if (keys == Keys::Exact) return nullptr;
    const nlohmann::json* found = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (EqualsIgnoreCase(it.key(), name)) found = &*it;
    return found;
}

}  // namespace resident::host::json
