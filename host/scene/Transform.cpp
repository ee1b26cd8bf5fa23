#include "host/scene/Transform.h"

#include <algorithm>

#include "host/log/Log.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

namespace resident::host {

Transform* Transform::parent() const {
    auto* p = owner_->parent_;
    return p ? &p->transform() : nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return t;
}

int Transform::childCount() const {
    return static_cast<int>(owner_->children_.size());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &owner_->children_[static_cast<std::size_t>(index)]->transform();
}

std::vector<Transform*> Transform::children() const {
    std::vector<Transform*> out;
    out.reserve(owner_->children_.size());
    for (auto& c : owner_->children_) out.push_back(&c->transform());
    return out;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent()) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("[Transform] cannot make '" + owner_->name() + "' a child of its own descendant '" +
                   newParent->sceneObject().name() + "'");
        return;
    }
    Vec3 worldPos = position();
    Quaternion worldRot = rotation();
    Vec3 worldScale = lossyScale();

    Scene* scene = newParent ? newParent->sceneObject().scene() : owner_->scene();
    auto self = owner_->Detach();
    if (newParent) {
        newParent->owner_->children_.push_back(std::move(self));
        owner_->parent_ = newParent->owner_;
    } else {
        owner_->parent_ = nullptr;
        scene->roots_.push_back(std::move(self));
    }
    owner_->SetSceneRecursive(scene);

    if (worldPositionStays) {
        setRotation(worldRot);
        Vec3 parentScale = newParent ? newParent->lossyScale() : Vec3::one();
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
        setPosition(worldPos);
    }
    owner_->RefreshHierarchy(newParent ? newParent->owner_->activeInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
    auto* p = owner_->parent_;
    if (p) {
        auto& list = p->children_;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == owner_) return static_cast<int>(i);
        return 0;
    }
    if (Scene* s = owner_->scene())
        for (std::size_t i = 0; i < s->roots_.size(); ++i)
            if (s->roots_[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto* list = owner_->parent_ ? &owner_->parent_->children_ : (owner_->scene() ? &owner_->scene()->roots_ : nullptr);
    if (!list || list->empty()) return;
    int current = GetSiblingIndex();
    int target = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (current == target) return;
    auto item = std::move((*list)[static_cast<std::size_t>(current)]);
    list->erase(list->begin() + current);
    list->insert(list->begin() + target, std::move(item));
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* found = nullptr;
        for (auto& c : current->owner_->children_)
            if (c->name() == part) {
                found = &c->transform();
                break;
            }
        if (!found) return nullptr;
        current = found;
    }
    return const_cast<Transform*>(current);
}

std::string Transform::PathFrom(const Transform* ancestor) const {
    std::string path;
    for (const Transform* t = this; t && t != ancestor; t = t->parent())
        path = path.empty() ? t->owner_->name() : t->owner_->name() + "/" + path;
    return path;
}

Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->localToWorldMatrix().MultiplyPoint(localPosition()) : localPosition();
}

void Transform::setPosition(Vec3 world) {
    Transform* p = parent();
    setLocalPosition(p ? p->worldToLocalMatrix().MultiplyPoint(world) : world);
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quaternion world) {
    Transform* p = parent();
    localRotation_ = p ? p->rotation().inverse() * world : world;
}

Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vec3::Scale(p->lossyScale(), localScale_) : localScale_;
}

Matrix4 Transform::localToWorldMatrix() const {
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

}  // namespace resident::host
