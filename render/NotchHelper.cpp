/*
 * Routes inset queries to one helper, chosen by platform on first use and kept in engine state.
 * Every query goes through Implementation, so a replaced helper takes effect at the next call.
 */
#include "render/NotchHelper.h"

#include "host/app/Application.h"
#include "host/time/Time.h"
#include "render/NotchHelperAndroid.h"
#include "render/NotchHelperEditor.h"
#include "render/NotchHelperIOS.h"
#include "render/NotchHelperWebGL.h"

namespace resident {
namespace {
std::unique_ptr<INotchHelper> ForPlatform(host::RuntimePlatform platform) {
    switch (platform) {
        case host::RuntimePlatform::Android:
            return std::make_unique<NotchHelperAndroid>();
        case host::RuntimePlatform::IPhonePlayer:
            return std::make_unique<NotchHelperIOS>();
        case host::RuntimePlatform::WebGLPlayer:
            return std::make_unique<NotchHelperWebGL>();
        default:
            break;
    }
    return std::make_unique<NotchHelperEditor>();
}
}  // namespace

INotchHelper& NotchHelper::Implementation() {
    auto& helper = _notchHelper.value();
    // An empty slot means not yet created, which is why storing null brings the platform's helper
    // back here.
    if (!helper) helper = ForPlatform(host::Application::platform());
    return *helper;
}

void NotchHelper::SetImplementation(std::unique_ptr<INotchHelper> helper) {
    _notchHelper = std::move(helper);
}

bool NotchHelper::HasNotch() {
    return Implementation().HasNotch();
}

float NotchHelper::NotchTop() {
    return Implementation().GetNotchTop();
}

float NotchHelper::NotchDown() {
    return Implementation().GetNotchBottom();
}

void NotchHelper::SetDirty() {
    const std::int32_t frame = host::Time::frameCount();
    // When three components ask in frame 7, the first stores 7 and clears the cache, and the other
    // two return. The initial -1 lets a call in frame 0 through.
    if (_frameCount.value() == frame) return;
    _frameCount = frame;
    Implementation().SetDirty();
}

}  // namespace resident
