/*
 * Runs the return to the entry scene as one coroutine, started by Start and left to finish by
 * itself. Run remembers the start mode, destroys the active root objects, unloads bundles and
 * assets, disposes of the package system and then loads the chosen scene. The order matters: the
 * mode is read while the controller still exists, and the content is unloaded after its users are
 * gone.
 */
#include "startup/ReturnLoginSceneLogic.h"

#include <algorithm>
#include <vector>

#include "crates/Crates.h"
#include "host/log/Log.h"
#include "host/scene/SceneManager.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "host/tween/Tween.h"
#include "startup/GameMgr.h"

namespace resident {

namespace {

// Every wait of the sequence is one frame; an unload also waits until it completes.
host::Task<void> Frames(int count) {
    for (int i = 0; i < count; ++i) {
        auto frame = host::NextFrame();
        co_await frame;
    }
}

host::Task<void> UnloadUnusedAssets() {
    auto operation = crates::Crates::UnloadUnusedAssets();
    auto done = operation->Task();
    co_await done;
}

}  // namespace

std::string ReturnLoginSceneLogic::SceneFor(StartMode mode) {
    switch (mode) {
        case StartMode::FromMain:
            return "main";
        case StartMode::FromBattle:
            return "battle";
        default:
            return "login";
    }
}

void ReturnLoginSceneLogic::Start() {
    Run().Forget();
}

void ReturnLoginSceneLogic::DestroyRoots() {
    // The root above this component is spared so that the object running the sequence is not
    // destroyed by it.
    const std::vector<const host::SceneObject*> survivors{&transform().root()->sceneObject(),
                                                          host::Tween::runtimeObject(), crates::Crates::updater(),
                                                          crates::Crates::downloader()};
    // Roots are collected before any is destroyed, so the scene lists do not change while they are
    // walked. Inactive roots are left alone.
    std::vector<host::Ref<host::SceneObject>> roots;
    for (host::Scene* scene : host::SceneManager::Current().loadedScenes())
        for (host::SceneObject* root : scene->GetRootObjects())
            if (root->activeInHierarchy() && std::find(survivors.begin(), survivors.end(), root) == survivors.end())
                roots.emplace_back(root);
    // Destroying one root can take a later one with it; its Ref is then empty and is skipped.
    for (auto& root : roots)
        if (root) host::Object::DestroyImmediate(root.get());
}

host::Task<void> ReturnLoginSceneLogic::Run() {
    // The component may be destroyed during the first wait, so the Ref is tested before
    // DestroyRoots uses the instance. Nothing after that call touches instance members.
    host::Ref<ReturnLoginSceneLogic> self(this);
    host::Log::Info("Return Login");
    auto first = Frames(1);
    co_await first;
    if (!self) co_return;
    const GameMgr* controller = GameMgr::Instance.get();
    // Without a controller the mode is None, for which SceneFor gives "login".
    const StartMode mode = controller ? controller->CurrentStartMode : StartMode::None;
    DestroyRoots();
    auto settle = Frames(3);
    co_await settle;

    crates::Crates::UnloadAllAssetBundles(true);
    auto unload = UnloadUnusedAssets();
    co_await unload;
    std::string scene = SceneFor(mode);
    if (const std::string& forced = ForceScene.value(); !forced.empty()) scene = forced;
    // The next controller sets the package up again.
    crates::Crates::Dispose();
    auto disposed = Frames(1);
    co_await disposed;
    auto collected = UnloadUnusedAssets();
    co_await collected;
    auto again = UnloadUnusedAssets();
    co_await again;

    auto& scenes = host::SceneManager::Current();
    // The login scene is loaded by build index 0, other scenes by name.
    auto load = scene == "login" ? scenes.LoadSceneAsync(0) : scenes.LoadSceneAsync(scene);
    if (!load) co_return;
    load->allowSceneActivation = false;
    // The loop ends at progress 0.9 without waiting for isDone, because activation is held back
    // until the flag is set below.
    while (!load->isDone() && load->progress() < 0.9f) {
        auto frame = Frames(1);
        co_await frame;
    }
    load->allowSceneActivation = true;
    auto activated = host::WaitForOperation(load);
    co_await activated;
}

}  // namespace resident
