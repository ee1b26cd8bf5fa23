#include "sdk/PublisherAnswer.h"

#include "host/json/JsonMember.h"
#include "host/json/JsonParse.h"
#include "host/json/JsonReader.h"

namespace resident {

namespace {

constexpr std::string_view kDocument = "publisher answer";
// Null is as good as absent; a code written as 0.0 is still 0.
constexpr host::json::Rules kAnswerRules{host::json::Keys::Exact, host::json::Null::Missing,
                                         host::json::Integers::WholeFloats};

}  // namespace

PublisherAnswer PublisherAnswer::Parse(std::string_view message) {
    return {host::json::Parse(message, kDocument)};
}

std::int64_t PublisherAnswer::Code() const {
    std::int64_t code = 0;
    // An answer that is no object has no code either.
    if (json.is_object()) host::json::Reader(json, kDocument, kAnswerRules).Read("code", code);
    return code;
}

std::optional<std::string> PublisherAnswer::DataText(std::string_view key) const {
    const nlohmann::json* data = host::json::FindMember(json, "data", host::json::Keys::Exact);
    const nlohmann::json* value = data ? host::json::FindMember(*data, key, host::json::Keys::Exact) : nullptr;
    if (!value || value->is_null()) return std::nullopt;
    return host::json::TextOf(*value);
}

}  // namespace resident
