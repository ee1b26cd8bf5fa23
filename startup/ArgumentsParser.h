#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "host/text/IgnoreCase.h"
#include "host/text/Strings.h"

namespace resident {

// The parsed arguments, kept by the running engine.
struct ArgumentsState final : host::EngineService {
    explicit ArgumentsState(host::Engine&) {}
    std::optional<host::IgnoreCaseMap<std::string>> _arguments;
};

// Named command-line arguments of desktop builds: "-key value" pairs, or
// "-flag" alone for "true". Read from the process's command line on the
// engine's first use.
class ArgumentsParser {
public:
    template <class T>
    static T GetValue(std::string_view key, T defaultValue) {
        const std::string* text = Find(key);
        if (!text) return defaultValue;
        if constexpr (std::is_same_v<T, bool>) {
            return host::EqualsIgnoreCase(*text, "true");
        } else if constexpr (std::is_same_v<T, std::string>) {
            return *text;
        } else if constexpr (std::is_arithmetic_v<T>) {
            // As the platform's number conversion reads it: surrounding blanks
            // and a plus sign are allowed.
            std::string_view number = host::Trim(*text);
            if (number.size() > 1 && number.front() == '+' && number[1] != '-') number.remove_prefix(1);
            T value{};
            const char* end = number.data() + number.size();
            auto [ptr, ec] = std::from_chars(number.data(), end, value);
            return !number.empty() && ec == std::errc() && ptr == end ? value : defaultValue;
        } else {
            static_assert(sizeof(T) == 0, "ArgumentsParser::GetValue has no conversion for this type");
        }
    }
    static std::string GetValue(std::string_view key, const char* defaultValue) {
        return GetValue<std::string>(key, defaultValue);
    }

    // Parses `arguments` in place of the process's command line (the player
    // passes its own; tests pass theirs).
    static void Parse(const std::vector<std::string>& arguments);

private:
    static const std::string* Find(std::string_view key);
    static std::vector<std::string> ProcessArguments();
    static inline host::ServiceSlot<ArgumentsState, &ArgumentsState::_arguments> _arguments;
};

}  // namespace resident
