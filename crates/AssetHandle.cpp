#include "crates/AssetHandle.h"

#include "crates/AssetHold.h"
#include "crates/AssetStore.h"
#include "host/scene/SceneObject.h"

namespace crates {

AssetHandle::AssetHandle(std::weak_ptr<AssetStore> store, std::string path)
    : store_(std::move(store)), path_(std::move(path)) {}

host::Object* AssetHandle::assetObject() const {
    return isValid() && status_ == HandleStatus::Succeeded ? object_ : nullptr;
}

void AssetHandle::Release() {
    if (refCount_ <= 0) return;
    if (--refCount_ > 0) return;
    if (auto store = store_.lock()) store->OnLastRelease(*this);
    object_ = nullptr;
}

void AssetHandle::Require(host::SceneObject* owner) {
    if (!owner || owner->isDestroyed() || !isValid()) return;
    ++refCount_;
    AssetHold::On(*owner).Add(shared_from_this());
}

bool AssetHandle::Unrequire(host::SceneObject* owner) {
    if (!owner) return false;
    auto* hold = owner->GetComponent<AssetHold>();
    if (!hold || !hold->Remove(this)) return false;
    Release();
    return true;
}

void AssetHandle::Succeed(host::Object* object) {
    object_ = object;
    status_ = HandleStatus::Succeeded;
    done_.TrySetResult();
}

void AssetHandle::Fail(std::string error) {
    error_ = std::move(error);
    status_ = HandleStatus::Failed;
    done_.TrySetResult();
}

void AssetHandle::Invalidate() {
    refCount_ = 0;
    object_ = nullptr;
    if (status_ == HandleStatus::Loading) Fail("unloaded while loading");
}

}  // namespace crates
