#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/scene/Scene.h"
#include "host/tasks/AsyncOperation.h"

namespace resident::host {

// Fills a freshly created scene with its objects.
using SceneBuilder = std::function<void(Scene&)>;

// The built-in scenes (by name and build index) and the loaded ones. A load
// replaces the active scene at the start of the next frame; objects in the
// persistent scene survive it.
class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    // Registers a built-in scene; the build index is the registration order.
    int RegisterBuiltIn(std::string name, SceneBuilder builder);
    int sceneCountInBuildSettings() const { return static_cast<int>(builtIns_.size()); }
    int BuildIndexOf(std::string_view name) const;
    // The name a built-in scene was registered with; empty for an index out of range.
    std::string_view NameOf(int buildIndex) const;

    // Returns false (and logs) when no built-in scene has that name or index.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Progress stops at 0.9 until allowSceneActivation is true.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    std::vector<Scene*> loadedScenes();

    // The current engine's scene manager.
    static SceneManager& Current();
    static Scene& GetActiveScene() { return Current().activeScene(); }

    // Frame loop: performs a due load (called at the start of a frame).
    void ProcessPendingLoads();
    // Tears down every scene (engine shutdown).
    void UnloadAll();

private:
    struct BuiltIn {
        std::string name;
        SceneBuilder builder;
    };
    struct PendingLoad {
        int index;
        std::shared_ptr<AsyncOperation> operation;  // null for a synchronous load
        int framesWaited = 0;
    };
    void Activate(int index);

    std::vector<BuiltIn> builtIns_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<PendingLoad> pending_;
};

}  // namespace resident::host
