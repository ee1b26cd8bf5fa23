#include "host/json/JsonReader.h"

#include "host/Errors.h"

namespace resident::host::json {

Reader::Reader(const nlohmann::json& value, std::string_view document, Rules rules)
    : Reader(value, std::make_shared<const Context>(Context{std::string(document), rules}), {}) {}

Reader::Reader(const nlohmann::json& value, std::shared_ptr<const Context> context, std::string path)
    : value_(&value), context_(std::move(context)), path_(std::move(path)) {}

void Reader::Fail(std::string_view problem) const {
    throw InvalidDataError(Located(context_->document, path_, problem));
}

Reader Reader::Child(const nlohmann::json& value, std::string_view name) const {
    return Reader(value, context_, path_.empty() ? std::string(name) : path_ + "." + std::string(name));
}

Reader Reader::Element(const nlohmann::json& value, std::size_t index) const {
    return Reader(value, context_, path_ + "[" + std::to_string(index) + "]");
}

const nlohmann::json& Reader::Object() const {
    if (!value_->is_object()) Fail(Expected("an object"));
    return *value_;
}

const nlohmann::json& Reader::Array() const {
    if (!value_->is_array()) Fail(Expected("an array"));
    return *value_;
}

const nlohmann::json* Reader::Find(std::string_view name) const {
    const nlohmann::json* member = FindMember(Object(), name, rules().keys);
    if (member && member->is_null() && rules().null == Null::Missing) return nullptr;
    return member;
}

Reader Reader::At(std::string_view name) const {
    const nlohmann::json* member = Find(name);
    if (!member) Fail(Missing(name));
    return Child(*member, name);
}

std::optional<Reader> Reader::Member(std::string_view name) const {
    const nlohmann::json* member = Find(name);
    if (!member) return std::nullopt;
    return Child(*member, name);
}

std::vector<std::pair<std::string, Reader>> Reader::Members() const {
    std::vector<std::pair<std::string, Reader>> members;
    const nlohmann::json& object = Object();
    members.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) members.emplace_back(it.key(), Child(*it, it.key()));
    return members;
}

std::vector<Reader> Reader::Items() const {
    std::vector<Reader> items;
    const nlohmann::json& array = Array();
    items.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) items.push_back(Element(array[i], i));
    return items;
}

}  // namespace resident::host::json
