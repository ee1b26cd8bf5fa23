#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Notify.h"
#include "host/object/Object.h"
#include "host/scene/SceneObject.h"

namespace resident {

// One registration on the notification centre. The registering caller keeps
// the returned record and may change it later; the setters return the record
// so that they chain on the result of an Add.
class NC_Observer {
public:
    static constexpr std::int32_t kPriorityDefault = 100;
    static constexpr std::int32_t kPriorityUI = 80;
    static constexpr std::int32_t kPriorityTop = 1;

    // What every delivery reads comes first, so that it spans as few cache
    // lines as it can.
    host::Owner Listener;
    bool IgnoreDisable = false;
    bool RunOnce = false;
    bool ControlByScene = false;
    bool Enable = true;
    bool WaitRemove = false;
    // Carried for the game logic; the centre never reads it.
    bool Destroy = false;
    std::function<void()> Action;
    std::function<void(Notify&)> Action2;
    std::int32_t Priority = kPriorityDefault;
    std::int32_t CreateIndex = 0;
    std::string Key;
    host::Ref<host::SceneObject> SceneObject;

    NC_Observer& SetIgnoreDisable() {
        IgnoreDisable = true;
        return *this;
    }
    NC_Observer& SetOnce() {
        RunOnce = true;
        return *this;
    }
    NC_Observer& SetEnable(bool enable) {
        Enable = enable;
        return *this;
    }
    NC_Observer& SetKey(std::string key) {
        Key = std::move(key);
        return *this;
    }
    NC_Observer& SetPriority(std::int32_t priority) {
        Priority = priority;
        return *this;
    }
    NC_Observer& PriTop() { return SetPriority(kPriorityTop); }
    NC_Observer& PriUI() { return SetPriority(kPriorityUI); }
    NC_Observer& BindSceneObject(host::SceneObject* observer) {
        ControlByScene = true;
        SceneObject = observer;
        return *this;
    }
};

using NC_ObserverPtr = std::shared_ptr<NC_Observer>;

}  // namespace resident
