#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/math/Quaternion.h"
#include "host/math/Vector.h"
#include "host/object/Object.h"

namespace resident {

// An object template (a prefab) is a tree of scene objects kept as data.
// JSON form of one node (the root and every child have the same shape):
//
//   {
//     "name": "Enemy",                 root default: the template's asset name; children: "New Game
//     Object" "active": true,                  activeSelf; default true "tag": "Untagged", "layer":
//     0, "rect": false | true | {         a rectangle transform; true takes the defaults below
//         "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//         "sizeDelta": [100, 100], "anchoredPosition": [0, 0] },
//     "position": [x, y, z],           local; default [0, 0, 0]
//     "rotation": [x, y, z, w]  or  "euler": [x, y, z]  (degrees; not both)
//     "scale": [x, y, z],              default [1, 1, 1]
//     "components": [ {"type": "Mover", "enabled": true,
//                      "fields": {"speed": 3, "target": {"ref": "Body/Head"}}} ],
//     "children": [ ...nodes... ]
//   }
//
// On a rectangle node "rect.anchoredPosition" places it in x and y and
// "position" only gives the depth (z); without anchoredPosition, "position" is
// applied as the local position after the rectangle values.
//
// Field values follow FieldTraits.h. A reference {"ref": "Body/Head"} is a path
// of child names from the template root ("" is the root itself); component
// references add "component": "TypeName" (and "index": n for the n-th of that
// type on the object). Sibling names should be unique where references use them:
// a path picks the first child of that name.
//
// Parse checks the shape and the value types and throws InvalidDataError with
// the JSON path of the fault ("children[0].position: expected an array of 3
// numbers"); unknown keys are warned about and ignored. Component types are
// checked when the template is instantiated, not when it is parsed, so a
// template can be loaded before the module that registers its types.
namespace host {

struct TemplateRect {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    std::optional<Vec2> anchoredPosition;
};

struct TemplateComponent {
    std::string type;
    bool enabled = true;
    // Field values as written; applied through the type's field descriptors at instantiation.
    nlohmann::json fields = nlohmann::json::object();
};

struct TemplateNode {
    std::string name;
    bool active = true;
    std::string tag = "Untagged";
    int layer = 0;
    std::optional<TemplateRect> rect;
    Vec3 position{};
    Quaternion rotation{};
    Vec3 scale{1, 1, 1};
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

// The asset: a parsed template tree. Instantiate it with the functions in
// TemplateInstantiator.h.
class ObjectTemplate final : public Object {
public:
    ObjectTemplate(std::string name, TemplateNode root);

    // Throws InvalidDataError naming the JSON path of the first fault.
    static std::shared_ptr<ObjectTemplate> Parse(std::string_view json, std::string name);
    static std::shared_ptr<ObjectTemplate> FromJson(const nlohmann::json& json, std::string name);

    const TemplateNode& root() const { return root_; }
    nlohmann::json ToJson() const { return NodeToJson(root_); }
    static nlohmann::json NodeToJson(const TemplateNode& node);

private:
    TemplateNode root_;
};

}  // namespace host

}  // namespace resident
