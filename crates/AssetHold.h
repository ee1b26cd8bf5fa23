#pragma once

#include <memory>
#include <vector>

#include "host/scene/Component.h"

namespace resident::crates {

class AssetHandle;

// Carries the requires made on its scene object and gives them back when the
// object is destroyed.
class AssetHold final : public host::Component {
public:
    static AssetHold& On(host::SceneObject& owner);

    void Add(std::shared_ptr<AssetHandle> handle) { handles_.push_back(std::move(handle)); }
    // Takes out one hold of `handle`; false when there was none.
    bool Remove(const AssetHandle* handle);
    std::size_t count() const { return handles_.size(); }
    std::size_t CountOf(const AssetHandle* handle) const;

protected:
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<AssetHandle>> handles_;
};

}  // namespace resident::crates
