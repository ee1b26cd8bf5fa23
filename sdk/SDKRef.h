#pragma once

#include <memory>

#include "host/object/Object.h"

namespace resident {

// A manager's reference to an adapter it does not own: the adapter's scene
// object owns it, so the reference asks whether it is still alive. An adapter
// that is not an engine object never dies.
template <class T>
class SDKRef {
public:
    SDKRef() = default;
    explicit SDKRef(T* sdk) : sdk_(sdk) {
        if (auto* object = dynamic_cast<host::Object*>(sdk)) life_ = object->lifeState();
    }

    T* get() const { return sdk_ && (!life_ || !life_->destroyed) ? sdk_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* sdk_ = nullptr;
    std::shared_ptr<host::LifeState> life_;
};

}  // namespace resident
