/*
 * Copies the root pointers into a new list, which stays walkable while roots come and go but keeps
 * none alive.
 */
#include "host/scene/Scene.h"

#include "host/scene/SceneObject.h"

namespace resident::host {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

}  // namespace resident::host
