// Loading the main logic from the content and handing the game to it.
#include <map>
#include <memory>
#include <optional>

#include "core/INotificationCentre.h"
#include "core/LogMgr.h"
#include "crates/AssetTypes.h"
#include "crates/TextAsset.h"
#include "downloads/HotfixDllParts.h"
#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/codeload/CodeLoader.h"
#include "host/codeload/MainLogicRecord.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "host/text/Format.h"
#include "host/text/Strings.h"
#include "registry/GameConfig.h"
#include "registry/LocalLocalizeTool.h"
#include "resources/ResMgr.h"
#include "startup/GameMgr.h"

namespace resident {

namespace {

using host::codeload::MainLogicRecord;
using Kestrel::Utility::Tools::HotfixDllParts;

constexpr std::string_view kRecordAsset = "GameMain_Record";
// How long HotfixStart waits before asking for an entry object again.
constexpr double kEntryRetrySeconds = 1.0;
// How long a failed main-logic load waits before the next attempt when no login view can ask.
constexpr double kUnattendedRetrySeconds = 2.0;

// The record the current attempt verified; the image is held to its signature.
struct HandOverState final : host::EngineService {
    // Belongs to the engine, so a new engine starts without a record. LoadGameMainDll writes it
    // and LoadProgram reads it during the same attempt.
    explicit HandOverState(host::Engine&) {}
    std::optional<MainLogicRecord> record;
};

std::string T(std::string_view term) {
    return LocalLocalizeTool::GetLocalTranslate(term);
}

// Tells listeners how far the load is; `progress` is a fraction, with 1 for done. Without a
// notification centre the message is dropped, as nobody could be listening.
void PostLoadHotfix(const std::string& message, float progress) {
    if (!GameMgr::NC) return;
    GameMgr::NC->Post(
        GameMgr::LoadNotify,
        NotifyTable::Make({{std::string(GameMgr::LoadNotify_Key), std::string(GameMgr::LoadNotify_Key_LoadHotfix)},
                           {std::string(GameMgr::LoadNotify_Msg), message},
                           {std::string(GameMgr::LoadNotify_Progress), progress}}));
}

// Shows a one-button box on the live login view and waits for it to close.
// Without a view (the entry modes that skip the login) nobody can be asked,
// so the caller waits a while instead of retrying at frame rate.
host::Task<void> AskAndWait(std::string title, std::string content, std::string confirm) {
    host::Ref<ILoginView> view = GameMgr::LoginViewInstance.value();
    if (!view) {
        host::Log::Warning("[GameMgr] no login view to show: " + content);
        auto pause = host::Delay(kUnattendedRetrySeconds, host::TimeBase::Realtime);
        co_await pause;
        co_return;
    }
    // The flag is shared with the callback, so a box that closes late still writes to valid memory
    // even if this coroutine's frame is gone.
    auto closed = std::make_shared<bool>(false);
    view->ShowMessageBox(std::move(title), std::move(content), std::move(confirm), "",
                         [closed](bool) { *closed = true; });
    while (!*closed) {
        auto frame = host::NextFrame();
        co_await frame;
    }
}

// The signed record of the parts, or none where unsigned builds may load and
// the content has no record. Throws what refuses the attempt.
host::Task<std::optional<MainLogicRecord>> LoadRecord(host::codeload::CodeLoadPolicy policy) {
    // A missing ResMgr counts as a missing record. Whether that is acceptable depends on the
    // policy alone: with unsigned code allowed the result is empty, otherwise the throw ends this
    // attempt in LoadGameMainDll.
    if (!GameMgr::ResMgr || !GameMgr::ResMgr->CheckExist(kRecordAsset)) {
        if (policy.allowUnsigned) {
            host::Log::Warning("[GameMgr] the content has no " + std::string(kRecordAsset) +
                               "; loading unsigned parts (development builds allowed)");
            co_return std::nullopt;
        }
        throw host::InvalidDataError("main-logic record " + std::string(kRecordAsset) +
                                     " is missing and the application folder allows only signed code");
    }
    if (!policy.publicKey)
        throw host::InvalidDataError("the application folder has no main-logic key (" +
                                     std::string(host::codeload::CodeLoadPolicy::kPublicKeyFile) + ")");
    // Loaded without a progress callback, so the record does not enter the sum that
    // LoadGameMainDll divides by the number of parts.
    auto load = GameMgr::LoadGameMainPart(std::string(kRecordAsset), {});
    const GameMgr::Bytes file = co_await load;
    std::string error;
    auto record = MainLogicRecord::Verify(file, *policy.publicKey, error);
    if (!record) throw host::InvalidDataError(error);
    co_return record;
}

}  // namespace

// Has three ways on. In the editor the entry object is placed at once; in a process that already
// loaded the main logic nothing is loaded again; otherwise the load runs first and the entry
// object follows.
host::Task<void> GameMgr::LoginUpdateFinish() {
    host::Ref<GameMgr> self(this);
    const auto started = std::chrono::steady_clock::now();
    const bool publisherChannel = host::Contains(GameConfig::GamePackage_ChannelId(), "android_pt");
    if (host::Application::isEditor()) {
        HotfixStart().Forget();
        co_return;
    }
    // The player has come back to the login in the same process. Channels containing "android_pt"
    // go on with the logic already loaded, the others ask the player to close the game, and
    // without a view to ask on the client quits directly.
    if (LoadedCLR) {
        ILoginView* view = LoginViewInstance.get();
        if (!view) {
            host::Application::Quit();
        } else if (publisherChannel) {
            HotfixStart().Forget();
        } else {
            view->ShowMessageBox(T("提示"), T("检测到需要手动重新启动游戏"), T("关闭游戏"), "",
                                 [](bool) { host::Application::Quit(); });
        }
        co_return;
    }
    auto program = LoadMainLogic(started);
    co_await program;
    if (self) HotfixStart().Forget();
}

host::Task<void> GameMgr::LoadMainLogic(std::chrono::steady_clock::time_point started) {
    // Set before the load begins rather than after it, so a second call during the download does
    // not start another load.
    LoadedCLR = true;
    TrackStartPhase(GameStarPhase::loadasset_gamemain_star);
    LogMgr::LogTimeToLocalServer("GameMgr Load Program Start");
    // The image is loaded inside the validation callback and not after the download. An exception
    // from LoadProgram can thus reach the retry loop of LoadGameMainDll and lead to a fresh
    // attempt.
    auto load = LoadGameMainDll([](const Bytes& image) {
        LogMgr::LogTimeToLocalServer("GameMgr Load Program Download Finished");
        LoadProgram(image);
    });
    // The returned image is not needed, because the callback has already loaded it.
    co_await load;
    LogMgr::LogTimeToLocalServer("GameMgr Load Program Load Finished");
    PostLoadHotfix(T("启动中"), 1.0f);
    // Counted from the caller's start time, so it includes failed attempts and the time a message
    // box stayed open.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    host::Log::Warning(host::Format("[GameMgr] [Load] [2] {0}ms", static_cast<std::int64_t>(elapsed.count())));
    TrackStartPhase(GameStarPhase::loadasset_gamemain_end);
}

void GameMgr::LoadProgram(const Bytes& image) {
    const auto policy = host::codeload::CodeLoadPolicy::FromApplicationFolder();
    auto& state = host::Engine::Current().Service<HandOverState>();
    // Stays empty when the attempt had no record; the loader then gets the policy and no
    // signature.
    std::optional<host::crypto::Ed25519Signature> signature;
    if (state.record) signature = state.record->imageSignature;
    host::codeload::CodeLoader::LoadImage(image, signature, policy);
}

// Repeats whole attempts until one succeeds: fetch the record, load the parts under it, validate
// the result. A failure in any of these steps discards the attempt, and the next one begins with
// the record again.
host::Task<GameMgr::Bytes> GameMgr::LoadGameMainDll(Validate validate) {
    // The third part is optional in the content; its presence decides the count that also divides
    // the progress.
    const std::int32_t count = ResMgr && ResMgr->CheckExist("GameMain_2") ? 3 : 2;
    HotfixDllParts parts(count);
    auto progress = std::make_shared<std::map<std::string, float>>();
    // Fractions are kept by part name, so a retry overwrites a part's value instead of adding to
    // it. With two parts, one at 1 and the other at 0.5, the total is 1.5 / 2 = 0.75; a part that
    // has not reported yet counts as 0.
    PartProgress onProgress = [progress, count](const std::string& name, float p) {
        (*progress)[name] = p;
        float sum = 0;
        for (const auto& [part, value] : *progress) sum += value;
        const float f = sum / static_cast<float>(count);
        PostLoadHotfix(host::Format(T("正在启动{0}"), host::Format("{0:P2}", f)), f);
    };
    // This lambda is a coroutine, and its capture lives in the lambda object, not in the
    // coroutine's frame. `loader` must therefore outlive every part load; it does, as a local of
    // the function that awaits each attempt.
    HotfixDllParts::PartLoader loader = [onProgress](std::int32_t index) -> host::Task<Bytes> {
        const std::string name = HotfixDllParts::PartName(index);
        auto part = LoadGameMainPart(name, onProgress);
        Bytes bytes = co_await part;
        // Marks the part as complete whatever fraction was reported last.
        onProgress(name, 1);
        co_return bytes;
    };
    int failures = 0;
    while (true) {
        std::string failure;
        try {
            auto& state = host::Engine::Current().Service<HandOverState>();
            // Cleared first, so that if the record fails to load, the one from the previous
            // attempt cannot be applied to a new image.
            state.record.reset();
            auto record = LoadRecord(host::codeload::CodeLoadPolicy::FromApplicationFolder());
            state.record = co_await record;
            parts.SetRecord(state.record);
            auto attempt = parts.LoadAsync(loader, validate);
            Bytes image = co_await attempt;
            co_return image;
        } catch (const std::exception& e) {
            // Only the text is kept here, because C++ does not allow co_await inside a catch
            // handler; the waiting is done after it.
            failure = e.what();
        }
        // The first two failures retry without a question. From the third on, each failure waits
        // in AskAndWait before the next attempt.
        if (++failures >= 3) {
            auto ask = AskAndWait(T("提示"), T("请检查您的网络"), T("确定"));
            co_await ask;
        }
        host::Log::Error("加载 DLL 分片或解压失败: " + failure);
    }
}

host::Task<GameMgr::Bytes> GameMgr::LoadGameMainPart(std::string assetName, PartProgress onProgress) {
    if (!ResMgr) throw host::InvalidOperationError("无法加载 " + assetName);
    ResMgr::Progress relay;
    // ResMgr reports only a fraction, so the asset's name is bound in here. Without a callback the
    // relay stays empty.
    if (onProgress) relay = [onProgress, assetName](float f) { onProgress(assetName, f); };
    auto load = ResMgr->LoadAssetAsync(assetName, crates::AssetTypes::Text(), relay);
    auto handle = co_await load;
    auto* data = handle ? handle->GetAsset<crates::TextAsset>() : nullptr;
    // The bytes are copied before the handle is released, since the asset may go with it.
    // Afterwards `data` is only compared with null, and the handle is released on the failing path
    // too. An asset that exists but is empty gives an empty result, not an error.
    Bytes bytes = data ? data->bytes() : Bytes{};
    if (handle) handle->Release();
    if (!data) throw host::InvalidDataError("无法加载 " + assetName);
    co_return bytes;
}

host::Task<void> GameMgr::HotfixStart() {
    host::Ref<GameMgr> self(this);
    LogMgr::LogTimeToLocalServer("GameMgr Main Start");
    TrackStartPhase(GameStarPhase::loadobj_hotfix_star);
    host::Ref<host::SceneObject> entry;
    // Asks until the entry object arrives or the controller is gone. A load that throws and one
    // that returns nothing are treated alike: both lead to the pause and another try.
    while (self && !entry) {
        if (!ResMgr) co_return;
        try {
            auto load = ResMgr->LoadSceneObjectAsync(std::string(HotfixGameStart));
            entry = co_await load;
        } catch (const std::exception& e) {
            host::Log::Error(std::string("[GameMgr] ") + std::string(HotfixGameStart) + ": " + e.what());
        }
        // Leaves before the pause, so a successful load is not held up by the retry delay.
        if (entry) break;
        // Paced in real time so a missing entry neither spins nor holds up the frame loop.
        auto pause = host::Delay(kEntryRetrySeconds, host::TimeBase::Realtime);
        co_await pause;
    }
    if (!self || !entry) co_return;
    LogMgr::LogTimeToLocalServer("GameMgr Main download finish");
    // Under the controller's object the entry shares its life, including being kept across scene
    // loads.
    entry->transform().SetParent(&transform(), false);
    TrackStartPhase(GameStarPhase::loadobj_hotfix_end);
}

}  // namespace resident
