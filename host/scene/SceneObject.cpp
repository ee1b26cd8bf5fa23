#include "host/scene/SceneObject.h"

#include <algorithm>

#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneManager.h"

namespace host {

SceneObject::SceneObject(std::string name, bool rect) : Object(std::move(name)) {
    if (rect)
        transform_ = std::make_unique<RectTransform>(*this);
    else
        transform_ = std::make_unique<Transform>(*this);
}

SceneObject::~SceneObject() {
    // Children first, then components, so nothing outlives what it points up to.
    children_.clear();
    components_.clear();
}

SceneObject* SceneObject::Create(std::string name) { return Create(std::move(name), nullptr); }

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    return Place(std::unique_ptr<SceneObject>(new SceneObject(std::move(name), false)), parent);
}

SceneObject* SceneObject::CreateUI(std::string name, Transform* parent) {
    return Place(std::unique_ptr<SceneObject>(new SceneObject(std::move(name), true)), parent);
}

SceneObject* SceneObject::Place(std::unique_ptr<SceneObject> object, Transform* parent) {
    SceneObject* raw = object.get();
    if (parent) {
        SceneObject& p = parent->sceneObject();
        raw->parent_ = &p;
        raw->SetSceneRecursive(p.scene_);
        p.children_.push_back(std::move(object));
        raw->RefreshHierarchy(p.activeInHierarchy_);
    } else {
        Scene& scene = SceneManager::Current().activeScene();
        raw->SetSceneRecursive(&scene);
        scene.roots_.push_back(std::move(object));
        raw->RefreshHierarchy(true);
    }
    return raw;
}

std::unique_ptr<SceneObject> SceneObject::Detach() {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
    if (it == list->end()) return nullptr;
    auto self = std::move(*it);
    list->erase(it);
    return self;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::RefreshHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!now) ++deactivations_;
    // Index loops: hooks may add components or children while we walk.
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->Refresh();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshHierarchy(activeInHierarchy_);
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner_ = this;
    components_.push_back(std::move(component));
    raw->Refresh();
    return raw;
}

void SceneObject::RemoveComponent(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& c) { return c.get() == component; });
    if (it == components_.end()) return;
    auto owned = std::move(*it);
    components_.erase(it);
}

void SceneObject::MarkDestroyed() {
    Object::MarkDestroyed();
    for (auto& c : components_) c->Component::MarkDestroyed();
    for (auto& child : children_) child->MarkDestroyed();
}

void SceneObject::RunDisableAndDestroyHooks() {
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->RunTeardownHooks();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RunDisableAndDestroyHooks();
}

void SceneObject::Teardown() {
    if (activeInHierarchy_) ++deactivations_;
    activeInHierarchy_ = false;
    RunDisableAndDestroyHooks();
    auto self = Detach();  // frees this object and its subtree at the end of the scope
}

SceneObject* SceneObject::Find(std::string_view name) {
    auto& manager = SceneManager::Current();
    auto slash = name.find('/');
    for (Scene* scene : manager.loadedScenes()) {
        for (SceneObject* root : scene->GetRootGameObjects()) {
            if (slash != std::string_view::npos) {
                if (root->name() != name.substr(0, slash)) continue;
                Transform* t = root->transform().Find(name.substr(slash + 1));
                if (t && t->sceneObject().activeInHierarchy()) return &t->sceneObject();
                continue;
            }
            // Depth-first over active objects.
            std::vector<SceneObject*> stack{root};
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                if (!o->activeInHierarchy_ || o->isDestroyed()) continue;
                if (o->name() == name) return o;
                for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
            }
        }
    }
    return nullptr;
}

void SceneObject::DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    SceneObject* root = &object->transform().root()->sceneObject();
    auto& manager = SceneManager::Current();
    Scene& persistent = manager.persistentScene();
    if (root->scene_ == &persistent) return;
    auto self = root->Detach();
    if (!self) return;
    root->SetSceneRecursive(&persistent);
    persistent.roots_.push_back(std::move(self));
}

}  // namespace host
