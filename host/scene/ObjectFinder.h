#pragma once

#include <vector>

#include "host/scene/SceneManager.h"
#include "host/scene/SceneObject.h"

namespace resident::host {

// Every component of type T in the loaded scenes (the active one and the
// persistent one), in tree order; inactive objects only when asked.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> found;
    for (Scene* scene : SceneManager::Current().loadedScenes())
        for (SceneObject* root : scene->GetRootObjects()) {
            if (root->isDestroyed()) continue;
            auto part = root->GetComponentsInChildren<T>(includeInactive);
            found.insert(found.end(), part.begin(), part.end());
        }
    return found;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Scene* scene : SceneManager::Current().loadedScenes())
        for (SceneObject* root : scene->GetRootObjects())
            if (!root->isDestroyed())
                if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace resident::host
