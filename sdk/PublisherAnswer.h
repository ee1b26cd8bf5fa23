#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace resident {

// One answer of the publisher's native side: a JSON text
// {"code": integer, "message": text, "data": value}, code 0 meaning success.
struct PublisherAnswer {
    // Text that is not JSON throws host::InvalidDataError: the answer's
    // callback raises, and the game's callback is not reached.
    static PublisherAnswer Parse(std::string_view message);

    // "code", 0 when the answer has none; a code that is not a whole number throws
    // host::InvalidDataError.
    std::int64_t Code() const;
    // data.<key> as text (a string as it stands, any other value as its JSON);
    // none when "data" is no object or the key is absent or null.
    std::optional<std::string> DataText(std::string_view key) const;

    nlohmann::json json;
};

}  // namespace resident
