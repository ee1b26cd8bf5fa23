/*
 * Reads typed members out of parsed JSON and turns each mismatch into an InvalidDataError.
 * Document() parses the text and guarantees an object at the top; the typed readers then go
 * through Member(), which finds the key, and check the type before converting. The `what` text is
 * passed along only to name the document in the message.
 */
#include "crates/JsonRead.h"

#include "host/Errors.h"

namespace resident::crates::json_read {

namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view key, std::string_view problem) {
    throw host::InvalidDataError(std::string(what) + ": \"" + std::string(key) + "\" " + std::string(problem));
}

// Returns a reference into `object`, which must outlive it. The object test comes first because
// array items handed in by a caller may be of another type.
const nlohmann::json& Member(const nlohmann::json& object, std::string_view key, std::string_view what) {
    if (!object.is_object()) throw host::InvalidDataError(std::string(what) + ": expected an object");
    auto it = object.find(key);
    if (it == object.end()) Fail(what, key, "is missing");
    return *it;
}

}  // namespace

nlohmann::json Document(std::string_view text, std::string_view what) {
    // With exceptions off, a syntax error yields a discarded value instead of nlohmann's own
    // exception, so callers meet one error type.
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) throw host::InvalidDataError(std::string(what) + ": not valid JSON");
    if (!json.is_object()) throw host::InvalidDataError(std::string(what) + ": expected an object");
    return json;
}

std::string String(const nlohmann::json& object, std::string_view key, std::string_view what) {
    const auto& value = Member(object, key, what);
    if (!value.is_string()) Fail(what, key, "must be a string");
    return value.get<std::string>();
}

std::int64_t Integer(const nlohmann::json& object, std::string_view key, std::string_view what) {
    const auto& value = Member(object, key, what);
    // A number written as 1.0 is stored as floating point and is refused here, not rounded.
    if (!value.is_number_integer()) Fail(what, key, "must be an integer");
    return value.get<std::int64_t>();
}

const nlohmann::json& Array(const nlohmann::json& object, std::string_view key, std::string_view what) {
    const auto& value = Member(object, key, what);
    if (!value.is_array()) Fail(what, key, "must be an array");
    return value;
}

std::string Md5(const nlohmann::json& object, std::string_view key, std::string_view what) {
    std::string hash = String(object, key, what);
    // The length is tested first, so an empty string fails here and does not slip through the
    // loop.
    if (hash.size() != 32) Fail(what, key, "must be 32 hexadecimal digits");
    for (char c : hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) Fail(what, key, "must be lower-case hexadecimal");
    return hash;
}

}  // namespace resident::crates::json_read
