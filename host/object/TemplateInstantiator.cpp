/*
 * Builds a live object tree from an ObjectTemplate in fixed passes. CheckTypes looks up the
 * component types, Fill creates the objects and records each attached component in pending_, and
 * ApplyFields writes the recorded field values once the whole tree exists. The root stays inactive
 * throughout; the Instantiate functions settle its place and then give it its own active flag.
 * Each TemplateInstantiator serves a single Build, as pending_ is never cleared.
 */
#include "host/object/TemplateInstantiator.h"

#include <vector>

#include "host/Errors.h"
#include "host/log/Log.h"
#include "host/object/FieldContext.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"

namespace resident::host {
namespace {

// Extends a JSON path by one array element: "components" and 1 give "components[1]" at the root,
// and "children[0].components[1]" below the path "children[0]".
std::string Item(const std::string& path, std::string_view key, std::size_t index) {
    std::string prefix = path.empty() ? std::string(key) : path + "." + std::string(key);
    return prefix + "[" + std::to_string(index) + "]";
}

void ApplyPlacement(const TemplateNode& node, Transform& transform) {
    transform.setLocalRotation(node.rotation);
    transform.setLocalScale(node.scale);
    RectTransform* rect = transform.asRect();
    if (rect && node.rect) {
        rect->setAnchorMin(node.rect->anchorMin);
        rect->setAnchorMax(node.rect->anchorMax);
        rect->setPivot(node.rect->pivot);
        rect->setSizeDelta(node.rect->sizeDelta);
        if (node.rect->anchoredPosition) {
            // Depth goes first, because setLocalPosition also writes x and y and would undo the
            // anchored position. With position (5, 6, 7) and anchoredPosition (10, 20), the 7 is
            // kept, 5 and 6 are ignored, and x and y follow from the anchors.
            rect->setLocalPosition({0, 0, node.position.z});
            rect->setAnchoredPosition(*node.rect->anchoredPosition);
            return;
        }
    }
    transform.setLocalPosition(node.position);
}

SceneObject* CreateObject(const TemplateNode& node, Transform* parent) {
    return node.rect ? SceneObject::CreateUI(node.name, parent) : SceneObject::Create(node.name, parent);
}

// Builds one instance, inactive and with its fields set; the caller activates it.
class TemplateInstantiator {
public:
    explicit TemplateInstantiator(const ObjectTemplate& objectTemplate) : template_(objectTemplate) {}

    // Returns the root inactive whatever the template says. The caller must apply the root's
    // active flag itself.
    SceneObject* Build(Transform* parent) {
        CheckTypes(template_.root(), "");
        SceneObject* root = CreateObject(template_.root(), parent);
        // Has to happen before Fill attaches components, or their hooks could run before the
        // fields are set.
        root->SetActive(false);
        try {
            Fill(*root, template_.root(), "");
            ApplyFields(*root);
        } catch (...) {
            // Takes down the half-built tree, so a failing caller is not left with a stray
            // inactive object in the scene.
            Object::DestroyImmediate(root);
            throw;
        }
        return root;
    }

private:
    // A component waiting for its fields. The spec points into the template, which therefore must
    // not change until ApplyFields is done.
    struct Pending {
        const TemplateComponent* spec;
        Component* component;
        const TypeDescriptor* type;
        std::string path;
    };

    void CheckTypes(const TemplateNode& node, const std::string& path) const {
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            const std::string& type = node.components[i].type;
            if (!TypeRegistry::Find(type))
                throw InvalidDataError("template '" + template_.name() + "': " + Item(path, "components", i) +
                                       ".type: unknown component type '" + type + "'");
        }
        for (std::size_t i = 0; i < node.children.size(); ++i) CheckTypes(node.children[i], Item(path, "children", i));
    }

    void Fill(SceneObject& object, const TemplateNode& node, const std::string& path) {
        object.tag = node.tag;
        object.layer = node.layer;
        ApplyPlacement(node, object.transform());
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            const TemplateComponent& spec = node.components[i];
            const TypeDescriptor* type = TypeRegistry::Find(spec.type);
            // The type is looked up again here, so one that vanished after CheckTypes ends in an
            // exception instead of a null call.
            if (!type) throw InvalidDataError("component type '" + spec.type + "' was unregistered while building");
            Component* component = object.Attach(type->Create());
            component->setEnabled(spec.enabled);
            pending_.push_back({&spec, component, type, Item(path, "components", i)});
        }
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const TemplateNode& childNode = node.children[i];
            SceneObject* child = CreateObject(childNode, &object.transform());
            // The child's own flag can be set at once: with the root inactive, nothing below it is
            // active in the hierarchy.
            child->SetActive(childNode.active);
            Fill(*child, childNode, Item(path, "children", i));
        }
    }

    // Runs after Fill has returned for the root, so a reference may point to an object or
    // component that comes later in the template than its holder.
    void ApplyFields(const SceneObject& root) const {
        FieldContext context = FieldContext::ForTree(root);
        for (const Pending& p : pending_)
            for (const auto& [key, value] : p.spec->fields.items()) ApplyField(p, key, value, context);
    }

    // Neither an unknown field nor a bad value stops the build; each is logged with its path and
    // the remaining fields are still applied.
    void ApplyField(const Pending& p, const std::string& key, const nlohmann::json& value,
                    const FieldContext& context) const {
        std::string where = " (" + template_.name() + ": " + p.path + ".fields." + key + ")";
        const FieldDescriptor* field = p.type->FindField(key);
        if (!field) {
            Log::Warning("[Template] unknown field " + p.type->name() + "." + key + where);
            return;
        }
        std::string problem;
        if (!field->Read(*p.component, value, context, problem))
            Log::Warning("[Template] bad value for " + p.type->name() + "." + key + where + ": " + problem +
                         "; the default stays");
    }

    const ObjectTemplate& template_;
    std::vector<Pending> pending_;
};

}  // namespace

SceneObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent, bool worldPositionStays) {
    // Built at the scene root, the template's placement is world placement; the move keeps it.
    SceneObject* root = TemplateInstantiator(objectTemplate).Build(worldPositionStays ? nullptr : parent);
    // Moved while still inactive, so that Awake and OnEnable already see the final parent.
    if (worldPositionStays && parent) root->transform().SetParent(parent, true);
    root->SetActive(objectTemplate.root().active);
    return root;
}

SceneObject* Instantiate(const ObjectTemplate& objectTemplate, Vec3 position, Quaternion rotation, Transform* parent) {
    SceneObject* root = TemplateInstantiator(objectTemplate).Build(parent);
    // Replaces the position and rotation the template gave the root; its scale stays as written.
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    root->SetActive(objectTemplate.root().active);
    return root;
}

}  // namespace resident::host
