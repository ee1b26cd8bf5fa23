/*
 * Converts between template JSON and a tree of TemplateNode values, in both directions. Parse
 * turns text into JSON and passes it to FromJson, where a Parser walks the nodes recursively
 * through a json::Reader that knows the path shown in messages. Absent keys keep the defaults of
 * the node structs, and unknown keys lead to a warning. Component fields are stored unread, since
 * their meaning depends on a registered type and a built tree. NodeToJson goes the other way and
 * writes the same node shape.
 */
#include "host/object/ObjectTemplate.h"

#include <initializer_list>

#include "host/json/JsonParse.h"
#include "host/json/JsonReader.h"
#include "host/log/Log.h"
#include "host/object/FieldTraits.h"

namespace resident::host {
namespace {

std::string DocumentName(std::string_view name) {
    return "template '" + std::string(name) + "'";
}

class Parser {
public:
    explicit Parser(const std::string& templateName) : templateName_(templateName) {}

    // Starts from the struct defaults and overwrites what the JSON gives, then recurses into the
    // children. A child without a name becomes "New Game Object", while the root falls back to the
    // asset name that FromJson passes in.
    TemplateNode Node(const json::Reader& j, std::string defaultName) const {
        WarnUnknownKeys(j, {"name", "active", "tag", "layer", "rect", "position", "rotation", "euler", "scale",
                            "components", "children"});
        TemplateNode node;
        node.name = std::move(defaultName);
        Optional(j, "name", node.name);
        Optional(j, "active", node.active);
        Optional(j, "tag", node.tag);
        Optional(j, "layer", node.layer);
        node.rect = RectOf(j);
        Optional(j, "position", node.position);
        node.rotation = RotationOf(j);
        Optional(j, "scale", node.scale);
        if (auto components = j.Member("components"))
            for (const json::Reader& c : components->Items()) node.components.push_back(Component(c));
        if (auto children = j.Member("children"))
            for (const json::Reader& c : children->Items()) node.children.push_back(Node(c, "New Game Object"));
        return node;
    }

private:
    // Looks at the keys of j itself only; a rect, component or child is checked when its own parse
    // step runs. Keys inside "fields" are not checked here but when the template is instantiated.
    void WarnUnknownKeys(const json::Reader& j, std::initializer_list<std::string_view> known) const {
        for (const auto& item : j.Object().items()) {
            bool isKnown = false;
            for (std::string_view k : known) isKnown = isKnown || item.key() == k;
            if (!isKnown)
                Log::Warning("[Template] " + templateName_ + ": unknown key '" + item.key() + "' at " +
                             json::ShownPath(j.path()));
        }
    }

    template <class V>
    static V Value(const json::Reader& j) {
        // No object tree exists while parsing, so the values are read with an empty FieldContext.
        return j.With([](const nlohmann::json& value, std::string& problem) {
            return FieldTraits<V>::FromJson(value, FieldContext{}, problem);
        });
    }

    // Leaves out untouched when the key is absent, which is how the defaults survive.
    template <class V>
    static void Optional(const json::Reader& object, std::string_view key, V& out) {
        if (auto member = object.Member(key)) out = Value<V>(*member);
    }

    // An absent or false "rect" gives no value, so the node gets an ordinary transform. True gives
    // the default rectangle, and an object overrides single values of it: {"pivot": [0, 0]} still
    // has a sizeDelta of 100 by 100.
    std::optional<TemplateRect> RectOf(const json::Reader& node) const {
        auto rect = node.Member("rect");
        // The is_boolean test has to come first, because get<bool> throws nlohmann's own type
        // error on other values, without the template path.
        if (!rect || (rect->value().is_boolean() && !rect->value().get<bool>())) return std::nullopt;
        if (rect->value().is_boolean()) return TemplateRect{};
        if (!rect->value().is_object()) rect->Fail(json::Expected("true, false or an object"));
        WarnUnknownKeys(*rect, {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"});
        TemplateRect out;
        Optional(*rect, "anchorMin", out.anchorMin);
        Optional(*rect, "anchorMax", out.anchorMax);
        Optional(*rect, "pivot", out.pivot);
        Optional(*rect, "sizeDelta", out.sizeDelta);
        // Stays empty when not written, which differs from [0, 0]: with "position": [5, 6, 0] and
        // no anchoredPosition, the instantiator puts the object at local 5, 6.
        if (auto p = rect->Member("anchoredPosition")) out.anchoredPosition = Value<Vec2>(*p);
        return out;
    }

    // Both spellings end up as one quaternion, so a template written with "euler" comes back from
    // ToJson with "rotation".
    static Quaternion RotationOf(const json::Reader& node) {
        auto rotation = node.Member("rotation");
        auto euler = node.Member("euler");
        if (rotation && euler) node.Fail("give either \"rotation\" or \"euler\", not both");
        if (rotation) return Value<Quaternion>(*rotation);
        if (euler) return Quaternion::Euler(Value<Vec3>(*euler));
        return Quaternion::identity();
    }

    TemplateComponent Component(const json::Reader& j) const {
        WarnUnknownKeys(j, {"type", "enabled", "fields"});
        TemplateComponent component;
        json::Reader type = j.At("type");
        component.type = Value<std::string>(type);
        // Fails on the reader of the type value, not of the component, so the message points at
        // the exact key.
        if (component.type.empty()) type.Fail("empty component type name");
        Optional(j, "enabled", component.enabled);
        if (auto fields = j.Member("fields")) component.fields = fields->Object();
        return component;
    }

    // Held by reference: the string must outlive the parser and stay unmoved while it runs.
    const std::string& templateName_;
};

nlohmann::json Vec2Json(Vec2 v) {
    return field_json::FloatArray({v.x, v.y});
}

nlohmann::json RectJson(const TemplateRect& rect) {
    nlohmann::json out = {{"anchorMin", Vec2Json(rect.anchorMin)},
                          {"anchorMax", Vec2Json(rect.anchorMax)},
                          {"pivot", Vec2Json(rect.pivot)},
                          {"sizeDelta", Vec2Json(rect.sizeDelta)}};
    if (rect.anchoredPosition) out["anchoredPosition"] = Vec2Json(*rect.anchoredPosition);
    return out;
}

}  // namespace

ObjectTemplate::ObjectTemplate(std::string name, TemplateNode root) : Object(std::move(name)), root_(std::move(root)) {}

std::shared_ptr<ObjectTemplate> ObjectTemplate::Parse(std::string_view text, std::string name) {
    const nlohmann::json parsed = json::Parse(text, DocumentName(name));
    return FromJson(parsed, std::move(name));
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromJson(const nlohmann::json& j, std::string name) {
    // The name is moved only in the next statement, after the parser that refers to it has
    // finished.
    TemplateNode root = Parser(name).Node(json::Reader(j, DocumentName(name)), name);
    return std::make_shared<ObjectTemplate>(std::move(name), std::move(root));
}

// Writes defaults out in full, but leaves out "rect" when the node has none, since its mere
// presence as an object would turn the node into a rectangle.
nlohmann::json ObjectTemplate::NodeToJson(const TemplateNode& node) {
    nlohmann::json out = {
        {"name", node.name},
        {"active", node.active},
        {"tag", node.tag},
        {"layer", node.layer},
        {"position", field_json::FloatArray({node.position.x, node.position.y, node.position.z})},
        {"rotation", field_json::FloatArray({node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w})},
        {"scale", field_json::FloatArray({node.scale.x, node.scale.y, node.scale.z})}};
    if (node.rect) out["rect"] = RectJson(*node.rect);
    // Created as an array up front, so a node without components is written as [] and not as null.
    auto components = nlohmann::json::array();
    for (const auto& c : node.components)
        components.push_back({{"type", c.type}, {"enabled", c.enabled}, {"fields", c.fields}});
    out["components"] = std::move(components);
    auto children = nlohmann::json::array();
    for (const auto& child : node.children) children.push_back(NodeToJson(child));
    out["children"] = std::move(children);
    return out;
}

}  // namespace resident::host
