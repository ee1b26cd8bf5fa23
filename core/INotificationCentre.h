#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/NC_Observer.h"
#include "core/NotificationKey.h"
#include "core/Notify.h"
#include "host/object/Object.h"

namespace resident {

namespace host {
class SceneObject;
}

// The resident event bus as everybody reaches it (GameRegistry::NC). Delivery is
// synchronous, inside Post, in priority order.
class INotificationCentre {
public:
    virtual ~INotificationCentre() = default;

    // Each returns the new record, or null when the registration was refused.
    virtual NC_ObserverPtr Add(const host::Owner& observer, std::string_view key, std::function<void()> method) = 0;
    virtual NC_ObserverPtr Add(const host::Owner& observer, std::string_view key,
                               std::function<void(Notify&)> method) = 0;
    virtual NC_ObserverPtr AddForView(host::SceneObject* observer, std::string_view key,
                                      std::function<void()> method) = 0;
    virtual NC_ObserverPtr AddForView(host::SceneObject* observer, std::string_view key,
                                      std::function<void(Notify&)> method) = 0;
    virtual void RemoveAll(const host::Owner& observer, std::string_view key) = 0;
    virtual void Remove(const host::Owner& observer, std::string_view key, std::string_view observerKey) = 0;
    virtual void Post(std::string_view key) = 0;
    // Sets notify.Key = key on the caller's record, then delivers that record.
    virtual void Post(std::string_view key, Notify& notify) = 0;
    virtual void Post(std::string_view key, std::shared_ptr<NotifyTable> table) = 0;
    // The same deliveries as by name; the key remembers where its observers are.
    virtual void Post(const NotificationKey& key) = 0;
    virtual void Post(const NotificationKey& key, std::shared_ptr<NotifyTable> table) = 0;
    virtual bool HasObservers(std::string_view key) const = 0;
};

}  // namespace resident
