#pragma once

#include <functional>
#include <string>

#include "core/NC_Observer.h"
#include "host/object/Object.h"

namespace resident {
class INotificationCentre;
}  // namespace resident

namespace resident::player {

// Follows the controller's load-progress posts. The controller's notification
// centre comes and goes with it (a return to login makes a new one), so
// Listen() is called every frame and subscribes again when the centre changed.
class ProgressListener {
public:
    using Handler = std::function<void(const std::string& key, const std::string& msg, float progress)>;

    explicit ProgressListener(Handler handler);
    ~ProgressListener();
    ProgressListener(const ProgressListener&) = delete;
    ProgressListener& operator=(const ProgressListener&) = delete;

    void Listen();

private:
    Handler handler_;
    host::Ref<INotificationCentre> listening_;
    NC_ObserverPtr observer_;
};

}  // namespace resident::player
