/*
 * Holds the root objects of one scene, while SceneObject and SceneManager add, move and remove
 * them directly through friendship.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace resident::host {

class SceneObject;

// A loaded scene: its name, build index and root objects, which it owns.
class Scene {
public:
    Scene(std::string name, int buildIndex);
    // Defined where SceneObject is complete, as the owning pointers need its full type.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    std::vector<SceneObject*> GetRootObjects() const;

private:
    friend class SceneObject;
    friend class SceneManager;
    friend class Transform;
    std::string name_;
    int buildIndex_;
    // Cleared by SceneManager::Activate() before the old roots are torn down.
    bool loaded_ = true;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace resident::host
