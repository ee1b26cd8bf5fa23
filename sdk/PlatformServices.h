#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Notify.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/scene/ServiceSlot.h"
#include "sdk/SDKAdapterTypes.h"

namespace resident {

struct PlatformServicesState final : host::EngineService {
    explicit PlatformServicesState(host::Engine&) {}
    std::function<void()> StartAudio;
};

// The controller's SDK operations: the one-time platform start that turns the
// registered adapter types into components and hands them to the managers,
// and the notification bridge between the utility SDKs and the game logic.
// GameMgr forwards its operations of the same names here.
class PlatformServices {
public:
    // Replaces the audio start of the platform start-up, which otherwise is
    // the registered audio manager's Initial().
    static inline host::ServiceSlot<PlatformServicesState, &PlatformServicesState::StartAudio> StartAudio;

    static void InitialPlatformServices();

    // A new scene object under the controller carrying a component of the
    // named type, as contract T; none when the type is unknown or is not a T.
    template <class T>
    static T* InitialSDK(std::string_view type) {
        return dynamic_cast<T*>(CreateAdapter(type));
    }

    static std::string GetSDKChannelId();
    static void PostSDKError(const std::string& sdkName, const std::string& eventName,
                             std::shared_ptr<NotifyTable> table);
    using SDKAction = std::function<void(const std::string& key, Notify& notify)>;
    static void SDK_AddNC(host::SceneObject* go, const std::string& sdkName, SDKAction action);
    static void SDK_PostNCResponse(const std::string& sdkName, const std::string& key,
                                   std::shared_ptr<NotifyTable> table);

private:
    static host::Component* CreateAdapter(std::string_view type);
    static bool HasLoginAdapter();
    // True when some adapter type is registered more than once (each is logged).
    static bool HasDuplicateTypes();
    static void CreateAdapters();
    static void StartAudioManager();
    static void FillSaveDate();
};

}  // namespace resident
