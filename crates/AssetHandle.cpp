/*
 * Counts the references to one asset and tells waiters when its load ends. The store settles the
 * handle once through Succeed() or Fail(), and both wake the waiters through Signal(); the last
 * Release() reports back to the store so it can unload the asset.
 */
#include "crates/AssetHandle.h"

#include "crates/AssetHold.h"
#include "crates/AssetStore.h"
#include "host/scene/SceneObject.h"

namespace resident::crates {

AssetHandle::AssetHandle(std::weak_ptr<AssetStore> store, std::string path)
    : store_(std::move(store)), path_(std::move(path)) {}

host::Object* AssetHandle::assetObject() const {
    return isValid() && status_ == HandleStatus::Succeeded ? object_ : nullptr;
}

host::Task<void> AssetHandle::Completion() {
    if (isDone()) return host::Task<void>::Completed();
    return waiters_.emplace_back().task();
}

void AssetHandle::Release() {
    if (refCount_ <= 0) return;
    if (--refCount_ > 0) return;
    // The store may drop its own pointer to this handle in OnLastRelease(), so this one keeps the
    // object alive for the lines below.
    auto keep = weak_from_this().lock();
    if (auto store = store_.lock()) store->OnLastRelease(*this);
    object_ = nullptr;
    // Nobody will use the load any more; whatever still waits for it ends now.
    if (status_ == HandleStatus::Loading) Fail("released while loading");
}

void AssetHandle::Require(host::SceneObject* owner) {
    if (!owner || owner->isDestroyed() || !isValid()) return;
    // This reference belongs to the hold, which returns it through Unrequire() or when the owner
    // is destroyed.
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
    if (isDone()) return;
    object_ = object;
    status_ = HandleStatus::Succeeded;
    Signal();
}

void AssetHandle::Fail(std::string error) {
    if (isDone()) return;
    error_ = std::move(error);
    status_ = HandleStatus::Failed;
    Signal();
}

void AssetHandle::Invalidate() {
    // With the count at zero first, waiters woken by Fail() see an invalid handle, and later
    // Release() calls return at once.
    refCount_ = 0;
    object_ = nullptr;
    if (status_ == HandleStatus::Loading) Fail("unloaded while loading");
}

void AssetHandle::Signal() {
    auto keep = weak_from_this().lock();
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& waiter : waiters) waiter.TrySetResult();
}

}  // namespace resident::crates
