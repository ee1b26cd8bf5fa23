/*
 * Deep-copies a live subtree in two passes. Clone checks the original and hands it to a Cloner,
 * whose Build walks the tree with Fill: it creates matching objects, attaches fresh components and
 * records each original with its copy. CopyFields then runs over the recorded pairs, once the map
 * is complete, so references can be redirected to copies. Placement under the parent and
 * activation of the root come last, in Clone.
 */
#include "host/object/Clone.h"

#include <vector>

#include "host/Errors.h"
#include "host/log/Log.h"
#include "host/object/FieldContext.h"
#include "host/object/TemplateInstantiator.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"

namespace resident::host {
namespace {

// Rectangles and plain transforms take different routes: with a rectangle on both sides the
// anchors, pivot and size are copied and the position goes in as an anchored position; otherwise
// the plain local position is used.
void CopyPlacement(const Transform& from, Transform& to) {
    to.setLocalRotation(from.localRotation());
    to.setLocalScale(from.localScale());
    RectTransform* fromRect = from.sceneObject().rectTransform();
    RectTransform* toRect = to.asRect();
    if (fromRect && toRect) {
        toRect->setAnchorMin(fromRect->anchorMin());
        toRect->setAnchorMax(fromRect->anchorMax());
        toRect->setPivot(fromRect->pivot());
        toRect->setSizeDelta(fromRect->sizeDelta());
        // The anchored position is what a rectangle keeps; the local position follows from it.
        toRect->setLocalPosition({0, 0, fromRect->anchoredZ()});
        // The zero x and y set just before are placeholders that this call takes over; the local
        // position was needed there to carry z.
        toRect->setAnchoredPosition(fromRect->anchoredPosition());
        return;
    }
    to.setLocalPosition(from.localPosition());
}

// The kind of object is chosen up front, so that CopyPlacement finds a rectangle on the copy
// whenever the original has one.
SceneObject* CreateLike(const SceneObject& original, Transform* parent) {
    return original.rectTransform() ? SceneObject::CreateUI(original.name(), parent)
                                    : SceneObject::Create(original.name(), parent);
}

// Copies one subtree, inactive and with its fields set; the caller activates it.
class Cloner {
public:
    // The copy starts at the scene root so that walking the original never meets
    // the copy, even when the destination parent lies inside the original.
    SceneObject* Build(const SceneObject& original) {
        SceneObject* root = CreateLike(original, nullptr);
        root->SetActive(false);
        try {
            Fill(original, *root);
            CopyFields();
        } catch (...) {
            // A throw from either pass removes the half-built tree, children included, before the
            // caller sees the exception.
            Object::DestroyImmediate(root);
            throw;
        }
        return root;
    }

private:
    // Work noted in the first pass for the second. The pointers own nothing, and the type is kept
    // so that it is looked up once per component.
    struct Pair {
        const Component* original;
        Component* copy;
        const TypeDescriptor* type;
    };

    void Fill(const SceneObject& original, SceneObject& copy) {
        copies_[&original] = &copy;
        copy.tag = original.tag;
        copy.layer = original.layer;
        CopyPlacement(original.transform(), copy.transform());
        for (const auto& component : original.components())
            if (!component->isDestroyed()) CopyComponent(*component, copy);
        for (const auto& child : original.childObjects()) {
            if (child->isDestroyed()) continue;
            SceneObject* childCopy = CreateLike(*child, &copy.transform());
            // A child can take its own flag at once, because the inactive root above it still
            // holds the whole copy inactive.
            childCopy->SetActive(child->activeSelf());
            Fill(*child, *childCopy);
        }
    }

    void CopyComponent(const Component& original, SceneObject& owner) {
        const TypeDescriptor* type = TypeRegistry::FindFor(original);
        if (!type) {
            Log::Warning("[Template] cannot clone unregistered component " + TypeRegistry::DescribeType(original));
            return;
        }
        Component* copy = owner.Attach(type->Create());
        copy->setEnabled(original.enabled());
        copies_[&original] = copy;
        pairs_.push_back({&original, copy, type});
    }

    void CopyFields() const {
        // The context points at copies_ rather than holding its own map. Running after Fill
        // matters: a field on the first child may refer to the last one, whose copy must already
        // be listed.
        FieldContext context = FieldContext::ForClone(copies_);
        for (const Pair& p : pairs_)
            for (const FieldDescriptor& field : p.type->fields()) field.Copy(*p.original, *p.copy, context);
    }

    FieldContext::CopyMap copies_;
    std::vector<Pair> pairs_;
};

}  // namespace

SceneObject* Clone(const SceneObject& original, Transform* parent) {
    if (original.isDestroyed()) throw ArgumentError("cannot clone '" + original.name() + "': it was destroyed");
    SceneObject* copy = Cloner().Build(original);
    if (parent) copy->transform().SetParent(parent, false);
    // Activation follows SetParent, so the copy wakes up in its final place with its fields set.
    copy->SetActive(original.activeSelf());
    return copy;
}

SceneObject* Clone(const ObjectTemplate& objectTemplate, Transform* parent) {
    return Instantiate(objectTemplate, parent);
}

}  // namespace resident::host
