#pragma once

#include <functional>

#include "host/scene/Component.h"

namespace resident::crates {

// Sits on the package's updater and downloader objects; tells the package
// when one of them is destroyed so running downloads stop.
class CratesAgent final : public host::Component {
public:
    std::function<void()> onDestroyed;

protected:
    void OnDestroy() override {
        if (onDestroyed) onDestroyed();
    }
};

}  // namespace resident::crates
