/*
 * Stores one pointer per require on a scene object, so a handle required twice is listed twice and
 * released twice when the object is destroyed.
 */
#include "crates/AssetHold.h"

#include <algorithm>

#include "crates/AssetHandle.h"
#include "host/scene/SceneObject.h"

namespace resident::crates {

AssetHold& AssetHold::On(host::SceneObject& owner) {
    if (auto* hold = owner.GetComponent<AssetHold>()) return *hold;
    return *owner.AddComponent<AssetHold>();
}

bool AssetHold::Remove(const AssetHandle* handle) {
    auto it = std::find_if(handles_.begin(), handles_.end(), [&](const auto& h) { return h.get() == handle; });
    if (it == handles_.end()) return false;
    // Takes out a single match; further requires of the same handle stay in force.
    handles_.erase(it);
    return true;
}

std::size_t AssetHold::CountOf(const AssetHandle* handle) const {
    return static_cast<std::size_t>(
        std::count_if(handles_.begin(), handles_.end(), [&](const auto& h) { return h.get() == handle; }));
}

void AssetHold::OnDestroy() {
    // Emptied first, so code run by a Release() cannot change the list being walked.
    auto handles = std::move(handles_);
    handles_.clear();
    for (auto& handle : handles) handle->Release();
}

}  // namespace resident::crates
