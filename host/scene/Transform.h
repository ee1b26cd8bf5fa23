#pragma once

#include <string_view>
#include <vector>

#include "host/math/Matrix4.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector.h"

namespace resident::host {

class SceneObject;
class RectTransform;

// Placement of a scene object in its parent's space. The hierarchy itself is
// owned by the scene objects; a transform only reads it.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    virtual ~Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return *owner_; }
    virtual RectTransform* asRect() { return nullptr; }

    Transform* parent() const;
    Transform* root();
    int childCount() const;
    Transform* GetChild(int index) const;
    std::vector<Transform*> children() const;
    // Reparents; with worldPositionStays the world placement is kept, otherwise
    // the local values are kept. A null parent makes the object a scene root.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    // Finds a descendant by a slash-separated path of child names.
    Transform* Find(std::string_view path) const;
    // Path of names from `ancestor` (exclusive) down to this one, "" for itself.
    std::string PathFrom(const Transform* ancestor) const;

    virtual Vec3 localPosition() const { return localPosition_; }
    virtual void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q) { localRotation_ = q; }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { localRotation_ = Quaternion::Euler(e); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quaternion rotation() const;
    void setRotation(Quaternion world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quaternion::Euler(e)); }
    // World scale as the product of the local scales up the hierarchy.
    Vec3 lossyScale() const;

    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 forward() const { return rotation() * Vec3::forward(); }

    Matrix4 localMatrix() const { return Matrix4::TRS(localPosition(), localRotation_, localScale_); }
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }
    Vec3 TransformVector(Vec3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    void Translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }

protected:
    Vec3 localPosition_{};

private:
    SceneObject* owner_;
    Quaternion localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace resident::host
