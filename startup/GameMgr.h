#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/INotificationCentre.h"
#include "host/app/RuntimePlatform.h"
#include "host/scene/Component.h"
#include "host/tasks/Task.h"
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
    // Where Esc is the platform's back key, which the controller hands to OnEscapeDown.
    static bool EscapeIsBackKey(host::RuntimePlatform platform);
    StartMode CurrentStartMode = StartMode::None;
    // Carried for the main logic.
    bool NeedQuit = false;
    // When set, the platform services start only after the login view's first frame.
    bool _initializePlatformServicesAfterFirstFrame = false;

    // Registers "GameMgr" with the settings a scene gives it.
    static void RegisterType();

    // ---- Start-up (GameMgrBoot.cpp) ----
    // Attaches the service components in their fixed order and fills the registry.
    void InitialComponent();
    host::Task<void> StartLogic();
    // Points the asset package at the content of the chosen version file.
    static void SetUpVersions();
    // The asset package's URL rule: a file without extension named
    // "<name>_<hash>" is served as "<name>/<hash>.empty".
    static std::string ContentFileUrl(std::string_view downloadAddress, std::string_view fileName);
    host::Task<void> InitialResMgr();
    // Sends the start-up analytics event for one phase.
    static void TrackStartPhase(std::string_view phase);

    // ---- Main-logic loading and hand-over (GameMgrHandOver.cpp) ----
    using Bytes = std::vector<std::uint8_t>;
    using Validate = std::function<void(const Bytes& image)>;
    using PartProgress = std::function<void(const std::string& assetName, float progress)>;
    static constexpr std::string_view HotfixGameStart = "HotfixGameStart";

    // Called by the login view when the update flow is done.
    host::Task<void> LoginUpdateFinish();
    // Places the main logic's entry object under the controller.
    host::Task<void> HotfixStart();
    // The whole main-logic image; retries for as long as it takes.
    static host::Task<Bytes> LoadGameMainDll(Validate validate);
    static host::Task<Bytes> LoadGameMainPart(std::string assetName, PartProgress onProgress);
    // Seals, verifies and loads the image as the process's main logic.
    static void LoadProgram(const Bytes& image);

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

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // A controller refused as a duplicate does nothing more.
    bool refused_ = false;

    void SetCreationShaderGlobals();
    void AcceptAsInstance();
    // Steps 4 to 6 of the hand-over: loads and opens the main logic.
    static host::Task<void> AdoptServerManifests();
    static host::Task<void> LoadMainLogic(std::chrono::steady_clock::time_point started);
};

}  // namespace resident
