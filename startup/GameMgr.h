#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/INotificationCentre.h"
#include "host/scene/Component.h"
#include "registry/GameLogLevel.h"
#include "registry/GameRegistry.h"
#include "registry/StartMode.h"
#include "sdk/PlatformServices.h"

namespace resident {

// The resident start-up controller. Through the registry it inherits, the
// resident layer and the downloaded main logic reach every service; the
// registry outlives the controller's scene object when the client returns to
// the login scene.
class GameMgr : public host::Component, public GameRegistry {
public:
    // ---- Settings of the component (given by the scene) ----
    GameLogLevel LogLevel = GameLogLevel::Info;
    bool LogAssetPackage = false;
    std::function<void()> OnEscapeDown;
    StartMode CurrentStartMode = StartMode::None;
    // Carried for the main logic.
    bool NeedQuit = false;
    // When set, the platform services start only after the login view's first frame.
    bool _initializePlatformServicesAfterFirstFrame = false;

    // ---- Operations ----
    // Decides CurrentStartMode from the active scene's name.
    void CheckMode();
    // The mode a scene name selects; warns for a name no rule matches.
    static StartMode ModeForSceneName(std::string_view sceneName);

    // ---- Language and region ----
    // Records the region of the current process culture into SaveDate.
    void SaveCulture();
    void SetCulture(std::string_view cultureName);
    void SetDefaultLanguage();
    static std::string GetStoreLanguageName();
    static void SaveStoreLanguageCode(std::string_view languageCode);
    static std::string GetDefaultLanguage();
    // Throws std::out_of_range for a name outside the language table.
    static std::string LanguageNameToCode(std::string_view languageStr);

    static constexpr std::string_view StoreLanguageKey = "SettingMgr.StoreLanguageKey";

    // ---- SDK operations (carried out by the platform services) ----
    static void InitialPlatformServices();
    static std::string GetSDKChannelId();
    static void PostSDKError(const std::string& sdkName, const std::string& eventName,
                             std::shared_ptr<NotifyTable> table);
    using SDKAction = PlatformServices::SDKAction;
    static void SDK_AddNC(host::SceneObject* go, const std::string& sdkName, SDKAction action);
    static void SDK_PostNCResponse(const std::string& sdkName, const std::string& key,
                                   std::shared_ptr<NotifyTable> table);
};

}  // namespace resident
