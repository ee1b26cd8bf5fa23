#include "host/scene/SceneObject.h"

#include <algorithm>

#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneManager.h"

namespace resident::host {
namespace {

// What the walks share. Hooks run during a walk can start another one (an
// activation change, a destruction), so each walk stacks its part on top and
// takes it off again; the capacity stays, so warm walks allocate nothing.
struct WalkStorage {
    std::vector<const SceneObject*> walked;
    std::vector<Ref<Component>> components;
    std::vector<Ref<SceneObject>> children;
};

WalkStorage& Storage() {
    static WalkStorage storage;
    return storage;
}

std::vector<const SceneObject*>& Walked() {
    return Storage().walked;
}

// Hooks may add, destroy or move components and children while a list is
// walked, so a walk goes over what was there and skips what has left: it
// holds references to the list's items on top of a shared stack. Items are
// read by index, as nested walks may move the stack's storage.
template <class T>
class Snapshot {
public:
    Snapshot(std::vector<Ref<T>>& stack, const std::vector<std::unique_ptr<T>>& list)
        : stack_(stack), begin_(stack.size()) {
        for (auto& item : list) stack_.emplace_back(item.get());
        end_ = stack_.size();
    }
    ~Snapshot() { stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(begin_), stack_.end()); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    std::size_t size() const { return end_ - begin_; }
    // The item while its memory exists.
    T* raw(std::size_t i) const { return stack_[begin_ + i].raw(); }

private:
    std::vector<Ref<T>>& stack_;
    std::size_t begin_;
    std::size_t end_;
};

}  // namespace

SceneObject::WalkScope::WalkScope(const SceneObject& object) {
    Walked().push_back(&object);
}

SceneObject::WalkScope::~WalkScope() {
    Walked().pop_back();
}

bool SceneObject::IsWalked() const {
    auto& walked = Walked();
    return std::find(walked.begin(), walked.end(), this) != walked.end();
}

bool SceneObject::SubtreeIsWalked() const {
    for (const SceneObject* w : Walked())
        for (const SceneObject* o = w; o; o = o->parent_)
            if (o == this) return true;
    return false;
}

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

SceneObject* SceneObject::Create(std::string name) {
    return Create(std::move(name), nullptr);
}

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
    WalkScope walk(*this);
    {
        const Snapshot<Component> components(Storage().components, components_);
        for (std::size_t i = 0; i < components.size(); ++i)
            if (Component* c = components.raw(i); c && c->owner_ == this) c->Refresh();
    }
    const Snapshot<SceneObject> children(Storage().children, children_);
    for (std::size_t i = 0; i < children.size(); ++i)
        if (SceneObject* child = children.raw(i); child && child->parent_ == this)
            child->RefreshHierarchy(activeInHierarchy_);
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

void SceneObject::RunDestroyHooks() {
    WalkScope walk(*this);
    {
        const Snapshot<Component> components(Storage().components, components_);
        for (std::size_t i = 0; i < components.size(); ++i)
            if (Component* c = components.raw(i); c && c->owner_ == this) c->RunTeardownHooks();
    }
    const Snapshot<SceneObject> children(Storage().children, children_);
    for (std::size_t i = 0; i < children.size(); ++i)
        if (SceneObject* child = children.raw(i); child && child->parent_ == this) child->RunDestroyHooks();
}

void SceneObject::Teardown() {
    // The whole subtree goes inactive first, so no OnDestroy runs while
    // something below is still enabled.
    RefreshHierarchy(false);
    RunDestroyHooks();
    if (SubtreeIsWalked()) {
        // A caller up the stack is still inside this subtree.
        if (Engine* engine = Engine::TryCurrent()) engine->QueueDestroy(*this, engine->time().time);
        return;
    }
    auto self = Detach();  // frees this object and its subtree at the end of the scope
}

SceneObject* SceneObject::Find(std::string_view name) {
    auto& manager = SceneManager::Current();
    auto slash = name.find('/');
    for (Scene* scene : manager.loadedScenes()) {
        for (SceneObject* root : scene->GetRootObjects()) {
            if (slash != std::string_view::npos) {
                if (root->name() != name.substr(0, slash)) continue;
                Transform* t = root->transform().Find(name.substr(slash + 1));
                if (t && t->sceneObject().activeInHierarchy() && !t->sceneObject().isDestroyed())
                    return &t->sceneObject();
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

}  // namespace resident::host
