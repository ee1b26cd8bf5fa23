#include "host/object/ObjectTemplate.h"

#include <initializer_list>

#include "host/Errors.h"
#include "host/log/Log.h"
#include "host/object/FieldTraits.h"

namespace resident::host {
namespace {

using nlohmann::json;

std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string Item(const std::string& path, std::string_view key, std::size_t index) {
    return Join(path, key) + "[" + std::to_string(index) + "]";
}

std::string Where(const std::string& path) {
    return path.empty() ? "(root)" : path;
}

class Parser {
public:
    explicit Parser(const std::string& templateName) : templateName_(templateName) {}

    TemplateNode Node(const json& j, const std::string& path, std::string defaultName) const {
        if (!j.is_object()) Fail(path, "expected an object");
        WarnUnknownKeys(j, path,
                        {"name", "active", "tag", "layer", "rect", "position", "rotation", "euler",
                         "scale", "components", "children"});
        TemplateNode node;
        node.name = std::move(defaultName);
        Optional(j, "name", path, node.name);
        Optional(j, "active", path, node.active);
        Optional(j, "tag", path, node.tag);
        Optional(j, "layer", path, node.layer);
        node.rect = RectOf(j, path);
        Optional(j, "position", path, node.position);
        node.rotation = RotationOf(j, path);
        Optional(j, "scale", path, node.scale);
        for (std::size_t i = 0; const json& c : ArrayAt(j, "components", path))
            node.components.push_back(Component(c, Item(path, "components", i++)));
        for (std::size_t i = 0; const json& c : ArrayAt(j, "children", path))
            node.children.push_back(Node(c, Item(path, "children", i++), "New Game Object"));
        return node;
    }

private:
    [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
        throw InvalidDataError("template '" + templateName_ + "': " + Where(path) + ": " + message);
    }

    void WarnUnknownKeys(const json& j, const std::string& path,
                         std::initializer_list<std::string_view> known) const {
        for (const auto& item : j.items()) {
            bool isKnown = false;
            for (std::string_view k : known) isKnown = isKnown || item.key() == k;
            if (!isKnown)
                Log::Warning("[Template] " + templateName_ + ": unknown key '" + item.key() +
                             "' at " + Where(path));
        }
    }

    template <class V>
    V Value(const json& j, const std::string& path) const {
        std::string problem;
        auto value = FieldTraits<V>::FromJson(j, FieldContext{}, problem);
        if (!value) Fail(path, problem);
        return *value;
    }

    template <class V>
    void Optional(const json& object, const std::string& key, const std::string& path,
                  V& out) const {
        if (auto it = object.find(key); it != object.end()) out = Value<V>(*it, Join(path, key));
    }

    const json& ArrayAt(const json& object, const std::string& key, const std::string& path) const {
        static const json empty = json::array();
        auto it = object.find(key);
        if (it == object.end()) return empty;
        if (!it->is_array()) Fail(Join(path, key), "expected an array");
        return *it;
    }

    std::optional<TemplateRect> RectOf(const json& node, const std::string& path) const {
        auto it = node.find("rect");
        if (it == node.end() || (it->is_boolean() && !it->get<bool>())) return std::nullopt;
        if (it->is_boolean()) return TemplateRect{};
        std::string rectPath = Join(path, "rect");
        if (!it->is_object()) Fail(rectPath, "expected true, false or an object");
        WarnUnknownKeys(*it, rectPath,
                        {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"});
        TemplateRect rect;
        Optional(*it, "anchorMin", rectPath, rect.anchorMin);
        Optional(*it, "anchorMax", rectPath, rect.anchorMax);
        Optional(*it, "pivot", rectPath, rect.pivot);
        Optional(*it, "sizeDelta", rectPath, rect.sizeDelta);
        if (auto p = it->find("anchoredPosition"); p != it->end())
            rect.anchoredPosition = Value<Vec2>(*p, Join(rectPath, "anchoredPosition"));
        return rect;
    }

    Quaternion RotationOf(const json& node, const std::string& path) const {
        bool hasRotation = node.contains("rotation");
        bool hasEuler = node.contains("euler");
        if (hasRotation && hasEuler) Fail(path, "give either \"rotation\" or \"euler\", not both");
        if (hasRotation) return Value<Quaternion>(node["rotation"], Join(path, "rotation"));
        if (hasEuler) return Quaternion::Euler(Value<Vec3>(node["euler"], Join(path, "euler")));
        return Quaternion::identity();
    }

    TemplateComponent Component(const json& j, const std::string& path) const {
        if (!j.is_object()) Fail(path, "expected an object");
        WarnUnknownKeys(j, path, {"type", "enabled", "fields"});
        if (!j.contains("type")) Fail(path, "missing \"type\"");
        TemplateComponent component;
        component.type = Value<std::string>(j["type"], Join(path, "type"));
        if (component.type.empty()) Fail(Join(path, "type"), "empty component type name");
        Optional(j, "enabled", path, component.enabled);
        if (auto it = j.find("fields"); it != j.end()) {
            if (!it->is_object()) Fail(Join(path, "fields"), "expected an object");
            component.fields = *it;
        }
        return component;
    }

    const std::string& templateName_;
};

json Vec2Json(Vec2 v) {
    return field_json::FloatArray({v.x, v.y});
}

json RectJson(const TemplateRect& rect) {
    json out = {{"anchorMin", Vec2Json(rect.anchorMin)},
                {"anchorMax", Vec2Json(rect.anchorMax)},
                {"pivot", Vec2Json(rect.pivot)},
                {"sizeDelta", Vec2Json(rect.sizeDelta)}};
    if (rect.anchoredPosition) out["anchoredPosition"] = Vec2Json(*rect.anchoredPosition);
    return out;
}

}  // namespace

ObjectTemplate::ObjectTemplate(std::string name, TemplateNode root)
    : Object(std::move(name)), root_(std::move(root)) {}

std::shared_ptr<ObjectTemplate> ObjectTemplate::Parse(std::string_view text, std::string name) {
    json parsed;
    try {
        parsed = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        throw InvalidDataError("template '" + name + "': " + e.what());
    }
    return FromJson(parsed, std::move(name));
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromJson(const json& j, std::string name) {
    TemplateNode root = Parser(name).Node(j, "", name);
    return std::make_shared<ObjectTemplate>(std::move(name), std::move(root));
}

json ObjectTemplate::NodeToJson(const TemplateNode& node) {
    json out = {
        {"name", node.name},
        {"active", node.active},
        {"tag", node.tag},
        {"layer", node.layer},
        {"position", field_json::FloatArray({node.position.x, node.position.y, node.position.z})},
        {"rotation", field_json::FloatArray(
                         {node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w})},
        {"scale", field_json::FloatArray({node.scale.x, node.scale.y, node.scale.z})}};
    if (node.rect) out["rect"] = RectJson(*node.rect);
    auto components = json::array();
    for (const auto& c : node.components)
        components.push_back({{"type", c.type}, {"enabled", c.enabled}, {"fields", c.fields}});
    out["components"] = std::move(components);
    auto children = json::array();
    for (const auto& child : node.children) children.push_back(NodeToJson(child));
    out["children"] = std::move(children);
    return out;
}

}  // namespace resident::host
