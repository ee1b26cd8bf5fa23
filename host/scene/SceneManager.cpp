/*
 * Queues scene loads and carries them out between frames' work, so a caller is not torn down in
 * the middle of its own LoadScene() call. Both kinds of load share one queue, which
 * ProcessPendingLoads() serves from the front, at most one load per call. Activate() then tears
 * down the old active scene, puts an empty one in its place and runs the registered builder on it.
 * The persistent scene is emptied only by UnloadAll().
 */
#include "host/scene/SceneManager.h"

#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

namespace resident::host {

SceneManager::SceneManager()
    : active_(std::make_unique<Scene>("Untitled", -1)), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {}

SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Current() {
    return Engine::Current().scenes();
}

int SceneManager::RegisterBuiltIn(std::string name, SceneBuilder builder) {
    for (std::size_t i = 0; i < builtIns_.size(); ++i)
        if (builtIns_[i].name == name) {
            // A known name keeps its index and only swaps the builder, so indices already handed
            // out stay valid.
            builtIns_[i].builder = std::move(builder);
            return static_cast<int>(i);
        }
    builtIns_.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(builtIns_.size()) - 1;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < builtIns_.size(); ++i)
        if (builtIns_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string_view SceneManager::NameOf(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) return {};
    // The view points into the stored name, so a later registration that grows the list can
    // invalidate it.
    return builtIns_[static_cast<std::size_t>(buildIndex)].name;
}

bool SceneManager::LoadScene(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been added to the built-in scenes.");
        return false;
    }
    return LoadScene(index);
}

bool SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        Log::Error("Cannot load scene: invalid build index " + std::to_string(buildIndex));
        return false;
    }
    pending_.push_back({buildIndex, nullptr});
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been added to the built-in scenes.");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        Log::Error("Cannot load scene: invalid build index " + std::to_string(buildIndex));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    // The queue and the caller share the operation, so the load goes on even if the caller drops
    // it.
    pending_.push_back({buildIndex, op});
    return op;
}

std::vector<Scene*> SceneManager::loadedScenes() {
    return {active_.get(), persistent_.get()};
}

void SceneManager::ProcessPendingLoads() {
    if (pending_.empty()) return;
    PendingLoad& front = pending_.front();
    if (front.operation) {
        // Loading itself is instant here; the gate keeps the 0.9 contract callers rely on.
        ++front.framesWaited;
        front.operation->SetProgress(0.9f);
        // An asynchronous load needs at least two calls: the first counts 1 and returns, the
        // second counts 2 and goes on if activation is allowed. Until then it also holds back the
        // loads queued behind it.
        if (front.framesWaited < 2 || !front.operation->allowSceneActivation) return;
    }
    // Taken off the queue before activation, because hooks and the builder may queue further
    // loads, which would invalidate the reference to the front.
    PendingLoad load = std::move(front);
    pending_.erase(pending_.begin());
    Activate(load.index);
    if (load.operation) load.operation->Complete();
}

void SceneManager::Activate(int index) {
    active_->loaded_ = false;
    // The old scene stays active while its objects tear down, so objects that
    // teardown hooks create land in it and are torn down in a later round.
    // A hook may also destroy or move another root, hence the references.
    for (int round = 0; round < 8 && !active_->roots_.empty(); ++round) {
        std::vector<Ref<SceneObject>> roots;
        for (auto& root : active_->roots_) roots.emplace_back(root.get());
        // Skips a root that was freed, moved to another scene or given a parent since the list was
        // taken.
        for (auto& root : roots)
            if (SceneObject* o = root.raw(); o && o->scene() == active_.get() && !o->parentObject())
                Object::DestroyImmediate(o);
    }
    // The new scene must be active before the builder runs, as SceneObject::Create() places
    // parentless objects in the active scene.
    active_ = std::make_unique<Scene>(builtIns_[static_cast<std::size_t>(index)].name, index);
    auto& builder = builtIns_[static_cast<std::size_t>(index)].builder;
    if (!builder) return;
    // A failing builder leaves a partly built scene, but the load completes.
    try {
        builder(*active_);
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

void SceneManager::UnloadAll() {
    // Drops waiting loads without completing their operations.
    pending_.clear();
    // The last root is looked up afresh each time, since teardown hooks can change the list.
    for (Scene* scene : {active_.get(), persistent_.get()})
        while (!scene->roots_.empty()) Object::DestroyImmediate(scene->roots_.back().get());
}

}  // namespace resident::host
