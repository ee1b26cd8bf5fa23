/*
 * Turns a live subtree into template JSON. TemplateWriter copies the objects recursively into
 * TemplateNode values, with field values written by the registered type's descriptors, and
 * ObjectTemplate::NodeToJson then produces the JSON.
 */
#include "host/object/TemplateWriter.h"

#include "host/log/Log.h"
#include "host/object/FieldContext.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"

namespace resident::host {
namespace {

class TemplateWriter {
public:
    // One context for the whole subtree, made from its root, lets references in any component be
    // written relative to that root.
    explicit TemplateWriter(const SceneObject& root) : context_(FieldContext::ForTree(root)) {}

    TemplateNode Node(const SceneObject& object) const {
        TemplateNode node;
        node.name = object.name();
        // Saves the object's own flag, not its state in the hierarchy, so a child under an
        // inactive parent keeps its own setting.
        node.active = object.activeSelf();
        node.tag = object.tag;
        node.layer = object.layer;
        const Transform& transform = object.transform();
        node.position = transform.localPosition();
        node.rotation = transform.localRotation();
        node.scale = transform.localScale();
        // The anchored position is always saved for a rectangle, so on rebuilding only z of the
        // saved position counts.
        if (const RectTransform* rect = object.rectTransform())
            node.rect = TemplateRect{rect->anchorMin(), rect->anchorMax(), rect->pivot(), rect->sizeDelta(),
                                     rect->anchoredPosition()};
        for (const auto& component : object.components())
            if (!component->isDestroyed()) AddComponent(node, *component, object);
        // A skipped child takes its whole subtree with it. The root never passes this test, so it
        // is written even when flagged DontSave.
        for (const auto& child : object.childObjects())
            if (!child->isDestroyed() && !child->HasFlag(ObjectFlags::DontSave)) node.children.push_back(Node(*child));
        return node;
    }

private:
    void AddComponent(TemplateNode& node, const Component& component, const SceneObject& owner) const {
        const TypeDescriptor* type = TypeRegistry::FindFor(component);
        if (!type) {
            Log::Warning("[Template] cannot save unregistered component " + TypeRegistry::DescribeType(component) +
                         " on '" + owner.name() + "'");
            return;
        }
        TemplateComponent saved{type->name(), component.enabled(), nlohmann::json::object()};
        for (const FieldDescriptor& field : type->fields()) {
            std::string problem;
            // The value is stored even when a problem is reported, so the key stays in the output
            // and the warning tells what was lost.
            saved.fields[field.name()] = field.Write(component, context_, problem);
            if (!problem.empty())
                Log::Warning("[Template] " + type->name() + "." + field.name() + " on '" + owner.name() +
                             "': " + problem);
        }
        node.components.push_back(std::move(saved));
    }

    FieldContext context_;
};

}  // namespace

nlohmann::json ToTemplateJson(const SceneObject& root) {
    return ObjectTemplate::NodeToJson(TemplateWriter(root).Node(root));
}

}  // namespace resident::host
