// The controller's creation and start: what runs before the main logic.
#include <memory>

#include "core/CoroutineMgr.h"
#include "core/DeviceInfo.h"
#include "core/LogMgr.h"
#include "core/MonitorMgr.h"
#include "core/NotificationCentre.h"
#include "core/UpdateMgr.h"
#include "crates/Crates.h"
#include "crates/CratesSettings.h"
#include "host/app/Application.h"
#include "host/app/DeveloperConsole.h"
#include "host/app/Screen.h"
#include "host/app/ShaderGlobals.h"
#include "host/input/Input.h"
#include "host/log/Log.h"
#include "host/object/TemplateInstantiator.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "host/text/Format.h"
#include "host/text/IgnoreCase.h"
#include "host/time/Time.h"
#include "host/tween/Tween.h"
#include "registry/EventConst.h"
#include "registry/GameConfig.h"
#include "resources/AudioMgr.h"
#include "resources/GameSpriteMgr.h"
#include "resources/PoolManager.h"
#include "resources/ResMgr.h"
#include "sdk/AdSDKMgr.h"
#include "sdk/LoginSDKMgr.h"
#include "sdk/PaySDKMgr.h"
#include "sdk/StatisticSDKMgr.h"
#include "sdk/WhatTheFuckSDKMgr.h"
#include "startup/GameMgr.h"

namespace resident {

namespace {

// The last resort of VersionFilesPath. It holds a directory and a file name, which SetUpVersions
// takes apart at the last slash.
constexpr std::string_view kDefaultVersionFiles = "bundles-windows/versions_dev_windows.json";
constexpr std::string_view kResMgrTemplate = "ResMgr.prefab";

// The scene's copy of the built-in "ResMgr" template, under the controller.
host::SceneObject* InstantiateResMgr(host::Transform& parent) {
    auto text = host::Application::ReadPackagedFile(kResMgrTemplate);
    if (!text) {
        // Without the template a bare object with the component stands in, so InitialComponent
        // still finds a ResMgr on the returned object and the start-up goes on.
        host::Log::Error("[GameMgr] the application folder has no " + std::string(kResMgrTemplate));
        auto* object = host::SceneObject::Create("ResMgr", &parent);
        object->AddComponent<ResMgr>();
        return object;
    }
    auto resMgrTemplate = host::ObjectTemplate::Parse(*text, "ResMgr");
    return host::Instantiate(*resMgrTemplate, &parent);
}

// The server group's file wins over the single server's, and the built-in path is used only when
// neither names one. A missing group or server and a missing file name are treated alike: the next
// source is tried.
std::string VersionFilesPath() {
    if (auto group = GameConfig::GameServerGroup.value(); group && group->GameVersionFiles)
        return *group->GameVersionFiles;
    if (auto server = GameConfig::GameServer(); server && server->GameVersionFiles) return *server->GameVersionFiles;
    return std::string(kDefaultVersionFiles);
}

// Joins path pieces with a single slash at each seam: "a/", "/b" and "c" give "a/b/c". Leading
// slashes are stripped only once something has been joined, so the first piece keeps its own.
std::string JoinSegments(std::initializer_list<std::string_view> segments) {
    std::string joined;
    for (std::string_view segment : segments) {
        // Skipped before the separator is added; otherwise an empty piece would leave a trailing
        // slash behind.
        if (segment.empty()) continue;
        if (!joined.empty() && joined.back() != '/') joined += '/';
        while (!joined.empty() && !segment.empty() && segment.front() == '/') segment.remove_prefix(1);
        joined += segment;
    }
    return joined;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, so the loop below would have no natural
    // end.
    if (from.empty()) return;
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// The strings are the names under which a scene supplies its settings, so they must stay as the
// scenes spell them even if a member is renamed. OnEscapeDown and CurrentStartMode are left out:
// the first is a callback set by code, the second is worked out in CheckMode.
void GameMgr::RegisterType() {
    host::TypeRegistry::Register<GameMgr>("GameMgr")
        .Field("LogLevel", &GameMgr::LogLevel)
        .Field("LogAssetPackage", &GameMgr::LogAssetPackage)
        .Field("NeedQuit", &GameMgr::NeedQuit)
        .Field("_initializePlatformServicesAfterFirstFrame", &GameMgr::_initializePlatformServicesAfterFirstFrame);
}

// Starting values for the shader globals. Awake calls this ahead of the duplicate check, so it
// also runs for a controller that is then refused.
void GameMgr::SetCreationShaderGlobals() {
    host::ShaderGlobals::SetVector("KS_RollWorld", {0, 1, 0, 0});
    host::ShaderGlobals::SetVector("KS_RollWorld_Fog", {0, 0, 0, 0});
    host::ShaderGlobals::SetVector("KS_RollWorld_FogRange", {9999, 9999, 0, 0});
    host::ShaderGlobals::SetColor("KS_RollWorld_Color_Dark", {1, 1, 1, 1});
    host::ShaderGlobals::SetColor("KS_RollWorld_Color_White", {1, 1, 1, 1});
}

// Makes this controller the one the registry points to and keeps its object across scene loads. It
// has to run before InitialComponent, which hangs the services on this object, and setting
// Instance is what makes a later controller refuse itself.
void GameMgr::AcceptAsInstance() {
    host::Tween::Init(2048);
    host::DeveloperConsole::setVisible(false);
    host::SceneObject::DontDestroyOnLoad(&sceneObject());
    Instance = this;
    RootSceneObject = &sceneObject();
    sceneObject().setName("GameMgr");
}

// The order of the steps matters. The region is recorded before the culture is set to "en-US"; the
// duplicate check comes before anything is attached; and the notification centre must exist before
// the last line registers on it.
void GameMgr::Awake() {
    SetCreationShaderGlobals();
    SaveCulture();
    SetCulture("en-US");
    // A live instance other than this one means that a scene brought a second controller. Its
    // whole object is destroyed, and `refused_` keeps Start and Update idle should they still be
    // called.
    if (GameMgr* live = Instance.get(); live && live != this) {
        refused_ = true;
        host::Object::Destroy(&sceneObject());
        return;
    }
    AcceptAsInstance();
    // Overrides the level given by the scene in a Windows player. It must come before the next
    // line, which reads LogLevel: Debug > Debug is false, so such a player has the asset package's
    // log off even with LogAssetPackage set.
    if (!host::Application::isEditor() && host::Application::platform() == host::RuntimePlatform::WindowsPlayer)
        LogLevel = GameLogLevel::Debug;
    crates::CratesSettings::logEnabled = LogLevel > GameLogLevel::Debug && LogAssetPackage;
    // StartLogic and InitialResMgr branch on the mode decided here.
    CheckMode();
    host::Application::setTargetFrameRate(60);
    host::Screen::setSleepTimeout(host::SleepTimeout::NeverSleep);
    InitialComponent();
    // When the flag is set, the services wait for StartLogic instead.
    if (!_initializePlatformServicesAfterFirstFrame) InitialPlatformServices();
    SetDefaultLanguage();
    host::Log::Warning("[GameMgr] : GetATTrackingManagerAuthorizationStatus " +
                       DeviceInfo::ATTrackingManagerAuthorizationStatus());
    NC->AddForView(&sceneObject(), EventConst::MainSceneDestroy, [] { ResetSDKDic(); });
}

// Fills the registry's service slots with components of the controller's own object or of its
// children. The types are written with `resident::` because inside this class the plain name means
// the registry member of the same name.
void GameMgr::InitialComponent() {
    host::SceneObject& self = sceneObject();
    GameRegistry::LogMgr = self.AddComponent<resident::LogMgr>();
    GameRegistry::UpdateMgr = self.AddComponent<resident::UpdateMgr>();
    GameRegistry::MonitorMgr = self.AddComponent<resident::MonitorMgr>();
    // An existing component is reused, so a scene that already carries one does not end up with
    // two.
    auto* coroutines = self.GetComponent<resident::CoroutineMgr>();
    GameRegistry::CoroutineMgr = coroutines ? coroutines : self.AddComponent<resident::CoroutineMgr>();
    NC = self.AddComponent<NotificationCentre>();
    SpriteMgr = self.AddComponent<GameSpriteMgr>();
    auto* pools = host::SceneObject::Create("PoolManager", &transform());
    GameRegistry::PoolManager = pools->AddComponent<resident::PoolManager>();
    GameRegistry::AudioMgr = self.AddComponent<resident::AudioMgr>();
    auto* resMgr = InstantiateResMgr(transform());
    resMgr->setName("ResMgr");
    // Taken from the instantiated object, so the slot is null if that object has no such
    // component; the code that loads through ResMgr checks for this.
    GameRegistry::ResMgr = resMgr->GetComponent<resident::ResMgr>();
    GameRegistry::PaySDKMgr = self.AddComponent<resident::PaySDKMgr>();
    GameRegistry::LoginSDKMgr = self.AddComponent<resident::LoginSDKMgr>();
    GameRegistry::StatisticSDKMgr = self.AddComponent<resident::StatisticSDKMgr>();
    GameRegistry::AdSDKMgr = self.AddComponent<resident::AdSDKMgr>();
    GameRegistry::WhatTheFuckSDKMgr = self.AddComponent<resident::WhatTheFuckSDKMgr>();
}

void GameMgr::Start() {
    if (refused_) return;
    host::Log::Info("[GameMgr] Start");
    // Start does not wait: the logic runs on as a coroutine over later frames.
    StartLogic().Forget();
}

// Chooses what follows by start mode. The login mode only hands over to the login view, which
// comes back through LoginUpdateFinish; two test modes load nothing; every other mode sets up the
// versions, loads the resources and the main logic, and then places the entry object.
host::Task<void> GameMgr::StartLogic() {
    // The controller can be destroyed while this coroutine is suspended, so `self` is tested
    // before its members are used again after a wait.
    host::Ref<GameMgr> self(this);
    switch (CurrentStartMode) {
        case StartMode::FromLogin: {
            host::Ref<ILoginView> view = LoginViewInstance.value();
            if (!_initializePlatformServicesAfterFirstFrame) {
                if (view) view->Initial();
                co_return;
            }
            auto token = destroyCancellationToken();
            auto endOfFrame = host::EndOfFrame(token);
            // Waiting for the end of this frame and then for the next one lets the login view show
            // its first frame before the platform services take up time.
            co_await endOfFrame;
            auto nextFrame = host::NextFrame(token);
            co_await nextFrame;
            // The login scene may have been left or its view replaced during the two waits. The
            // services start only if the view fetched above is still the registered one.
            if (!self || !view || view.get() != LoginViewInstance.get()) co_return;
            // Cleared before the services start, so another run of StartLogic takes the direct
            // path above and does not start them again.
            _initializePlatformServicesAfterFirstFrame = false;
            host::Log::Info("[StartupTiming] loginFirstFrameCompleted frame=" +
                            std::to_string(host::Time::frameCount()));
            InitialPlatformServices();
            view->Initial();
            co_return;
        }
        case StartMode::FromAssetTest:
        case StartMode::FromBattleOrDie:
            host::Log::Info(host::Format("[GameMgr] StartLogic {0}", ToString(CurrentStartMode)));
            co_return;
        default:
            break;
    }
    // Must come before InitialResMgr, whose asset package initialisation depends on these
    // settings.
    SetUpVersions();
    auto resources = InitialResMgr();
    co_await resources;
    // Outside the editor the main logic is not in the process until it is
    // loaded from the content, and the entry object needs its types.
    if (!self) co_return;
    // LoadMainLogic sets LoadedCLR, so a process that already has the main logic goes straight to
    // the entry object.
    if (!host::Application::isEditor() && !LoadedCLR) {
        auto program = LoadMainLogic(std::chrono::steady_clock::now());
        co_await program;
    }
    if (!self) co_return;
    auto entry = HotfixStart();
    co_await entry;
}

std::string GameMgr::ContentFileUrl(std::string_view downloadAddress, std::string_view fileName) {
    std::string name(fileName);
    if (host::EqualsIgnoreCase(GameConfig::GetExtensionOrEmpty(name), ".empty")) {
        // The part after the last underscore: "ui_ab12" gives "ab12", and the name becomes
        // "ui/ab12.empty". Without an underscore it is the whole name; "_" plus that name cannot
        // occur in it, so the name stays unchanged.
        const std::string last = name.substr(name.rfind('_') == std::string::npos ? 0 : name.rfind('_') + 1);
        // Every occurrence, as the content server's layout has always been read.
        ReplaceAll(name, "_" + last, "/" + last + ".empty");
    }
    return std::string(downloadAddress) + "/" + name;
}

// Splits the version file's path at the last slash. "bundles-windows/versions_dev_windows.json"
// gives the directory "bundles-windows", which ends the download address, and the file name
// "versions_dev_windows.json". A path without a slash gives an empty directory, which JoinSegments
// drops.
void GameMgr::SetUpVersions() {
    const std::string versionFiles = VersionFilesPath();
    const auto slash = versionFiles.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : versionFiles.substr(0, slash);
    const std::string fileName = slash == std::string::npos ? versionFiles : versionFiles.substr(slash + 1);
    const auto setting = GameConfig::GamePackageSetting();
    const std::string address = JoinSegments(
        {setting->ServerListFileUrl.value_or(""), setting->ResourcesKey.value_or(""), std::string_view(directory)});
    crates::CratesSettings::customVersionFileName = fileName;
    crates::CratesSettings::verifyMode = crates::VerifyMode::Size;
    crates::CratesSettings::autoUpdate = true;
    crates::CratesSettings::downloadURL = address;
    // The address is captured by value, since the builder stays in the settings after this
    // function has returned.
    crates::CratesSettings::customURLBuilder = [address](std::string_view file) {
        return ContentFileUrl(address, file);
    };
}

host::Task<void> GameMgr::InitialResMgr() {
    host::Ref<GameMgr> self(this);
    LogMgr::LogTimeToLocalServer("ResMgr Initial Start");
    // Set again here, so a caller that did not go through SetUpVersions gets the same two values.
    crates::CratesSettings::verifyMode = crates::VerifyMode::Size;
    crates::CratesSettings::autoUpdate = true;
    auto versions = crates::Crates::InitializeAsync();
    auto initialized = versions->Task();
    co_await initialized;
    LogMgr::LogTimeToLocalServer("ResMgr Versions.InitializeAsync Finished");
    // Not a reason to stop here (the asset list load reports the rest), but the reason is worth a line.
    if (!versions->succeeded()) host::Log::Warning("[GameMgr] versions not initialised: " + versions->error);
    if (versions->succeeded() && CurrentStartMode != StartMode::FromLogin) {
        auto manifests = AdoptServerManifests();
        co_await manifests;
    }
    host::Log::Info("[GameMgr] CratesInitialized = true");
    // Both may have gone during the waits above; without either there is nothing to load into.
    if (!self || !ResMgr) co_return;
    auto resources = ResMgr->Initial();
    co_await resources;
    LogMgr::LogTimeToLocalServer("ResMgr Initial Finished");
}

host::Task<void> GameMgr::AdoptServerManifests() {
    // Outside the login flow nobody checks the version, and a cold cache
    // knows no manifest; the bundles themselves then come on demand.
    auto check = crates::Crates::CheckUpdateAsync();
    auto checked = check->Task();
    co_await checked;
    // A failed check and an unchanged server are handled alike: the manifests already known stay
    // in use. A failed download below is only logged, so neither case stops the start.
    if (!check->succeeded() || check->changedManifests.empty()) co_return;
    auto download = check->Download();
    auto downloaded = download->Task();
    co_await downloaded;
    if (!download->succeeded()) host::Log::Warning("[GameMgr] manifests not fetched: " + download->error);
}

// A Windows player is not in the list, so Esc there does not reach OnEscapeDown.
bool GameMgr::EscapeIsBackKey(host::RuntimePlatform platform) {
    return platform == host::RuntimePlatform::Android || platform == host::RuntimePlatform::IPhonePlayer ||
           platform == host::RuntimePlatform::WindowsEditor;
}

void GameMgr::Update() {
    if (refused_) return;
    const bool backKey = EscapeIsBackKey(host::Application::platform());
    // The two checks are independent: handling the back key does not keep a key press in the same
    // frame from being posted below.
    if (backKey && host::Input::GetKeyDown(host::KeyCode::Escape) && OnEscapeDown) OnEscapeDown();
    if (host::Input::anyKeyDown() && NC) NC->Post("GameMgr_OnKeyDown");
}

void GameMgr::TrackStartPhase(std::string_view phase) {
    // Phases reported while no statistics component is registered are dropped without a message.
    if (!StatisticSDKMgr) return;
    StatisticSDKMgr->EventTrack(std::string(GameStarEvent), {{std::string(GameStarDurationKey), GameStarDuration()},
                                                             {std::string(GameStarPhaseKey), std::string(phase)}});
}

}  // namespace resident
