#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/tasks/Task.h"
#include "host/tasks/TaskCompletionSource.h"

namespace resident {

namespace host {
class Object;
class SceneObject;
}  // namespace host

namespace crates {

class AssetStore;

enum class HandleStatus { Loading, Succeeded, Failed };

// A reference-counted hold on one loaded asset. Every load that hands the
// handle out adds one reference, which the caller gives back with Release();
// Require(sceneObject) adds one that is given back when that object is
// destroyed. When the last reference goes, the asset (and, once nothing else
// of it is used, its bundle) is unloaded and the handle stops being valid.
// Loads of the same path share one handle while it is valid.
class AssetHandle : public std::enable_shared_from_this<AssetHandle> {
public:
    AssetHandle(std::weak_ptr<AssetStore> store, std::string path);

    const std::string& path() const { return path_; }
    HandleStatus status() const { return status_; }
    bool isDone() const { return status_ != HandleStatus::Loading; }
    bool isValid() const { return refCount_ > 0; }
    float progress() const { return status_ == HandleStatus::Loading ? progress_ : 1.0f; }
    const std::string& lastError() const { return error_; }
    std::int32_t refCount() const { return refCount_; }

    // The loaded object while the handle is valid and succeeded, else null.
    host::Object* assetObject() const;
    template <class T>
    T* GetAsset() const {
        return dynamic_cast<T*>(assetObject());
    }

    // Completes when loading ends, whatever its outcome; never faults. Each
    // call gives its own task, so any number of loads sharing this handle can
    // wait for it at once.
    host::Task<void> Completion();

    void Release();
    // Keeps the asset loaded while `owner` exists.
    void Require(host::SceneObject* owner);
    // Withdraws one hold of `owner`; false when it had none.
    bool Unrequire(host::SceneObject* owner);

private:
    friend class AssetStore;
    void AddReference() { ++refCount_; }
    void Succeed(host::Object* object);
    void Fail(std::string error);
    void Invalidate();
    // Wakes everything waiting in Completion(). The store calls the setters
    // last, once its own bookkeeping is done, because waiters resume inside
    // this call and may release the handle at once.
    void Signal();

    std::weak_ptr<AssetStore> store_;
    std::string path_;
    HandleStatus status_ = HandleStatus::Loading;
    float progress_ = 0;
    std::string error_;
    host::Object* object_ = nullptr;
    std::int32_t refCount_ = 1;
    std::vector<host::TaskCompletionSource<void>> waiters_;
};

using AssetHandlePtr = std::shared_ptr<AssetHandle>;

}  // namespace crates

}  // namespace resident
