#pragma once

#include "host/object/Object.h"

namespace resident::crates {

// The type a load asks for. The package hands out whatever the bundle holds
// at the path; callers test the loaded object with Matches().
struct AssetType {
    const char* name = "any";
    bool (*matches)(const host::Object*) = nullptr;

    bool Matches(const host::Object* object) const { return object && (!matches || matches(object)); }

    template <class T>
    static AssetType Of(const char* name) {
        return {name, [](const host::Object* o) { return dynamic_cast<const T*>(o) != nullptr; }};
    }
};

}  // namespace resident::crates
