#pragma once

#include <cstdint>
#include <memory>

#include "host/scene/ServiceSlot.h"
#include "render/INotchHelper.h"

namespace resident {

struct NotchState final : host::EngineService {
    explicit NotchState(host::Engine&) {}
    std::unique_ptr<INotchHelper> _notchHelper;
    std::int32_t _frameCount = -1;
};

// The platform's cutout insets for the adjusting components: the Android
// build asks the device, iOS and the web read the safe area, the editor (and
// desktop players) take the insets a developer set on NotchEditorHolder.
class NotchHelper {
public:
    static bool HasNotch();
    static float NotchTop();
    static float NotchDown();
    // Forgets the cached insets, at most once per frame however many components ask.
    static void SetDirty();
    // The implementation for the running platform, created on first use.
    static INotchHelper& Implementation();
    // Replaces the implementation (a test's device); null goes back to the platform's.
    static void SetImplementation(std::unique_ptr<INotchHelper> helper);

private:
    static inline host::ServiceSlot<NotchState, &NotchState::_notchHelper> _notchHelper;
    static inline host::ServiceSlot<NotchState, &NotchState::_frameCount> _frameCount;
};

}  // namespace resident
