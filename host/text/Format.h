#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "host/text/FormatError.h"
#include "host/text/NumberFormat.h"

namespace resident {

// Composite formatting:
//   host::Format("{0} hits for {1:f3} ({2,6:P2})", count, damage, ratio)
// Items are {index[,alignment][:specifier]}; "{{" and "}}" are literal braces.
// Alignment pads with spaces to a width in UTF-16 code units (right-aligned
// when positive, left-aligned when negative). Numbers follow NumberFormat.h;
// strings and bools ignore the specifier. A malformed string or an index past
// the arguments throws host::FormatError.
namespace host {

// One argument, type-erased so the parser itself is not a template. Text is
// viewed, not copied: an argument only lives for the Format call.
class FormatArg {
public:
    template <class T>
    requires(!std::same_as<T, FormatArg>) explicit FormatArg(const T& value) : value_(Convert(value)) {}

    void AppendTo(std::string& out, std::string_view specifier) const;

private:
    struct Signed {
        std::int64_t value;
        int byteWidth;
    };
    struct Unsigned {
        std::uint64_t value;
        int byteWidth;
    };
    using Value = std::variant<Signed, Unsigned, double, float, bool, std::string_view, std::string>;

    template <class T>
    static Value Convert(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value;
        } else if constexpr (std::is_same_v<T, char>) {
            return std::string(1, value);
        } else if constexpr (std::is_enum_v<T>) {
            // Enums print their names when a ToString for them is found by
            // argument-dependent lookup, their numbers otherwise.
            if constexpr (requires {
                              { ToString(value) } -> std::convertible_to<std::string_view>;
                          }) {
                return std::string(std::string_view(ToString(value)));
            } else {
                return Convert(static_cast<std::underlying_type_t<T>>(value));
            }
        } else if constexpr (text::FormattableInteger<T> && std::is_signed_v<T>) {
            return Signed{value, static_cast<int>(sizeof(T))};
        } else if constexpr (text::FormattableInteger<T>) {
            return Unsigned{value, static_cast<int>(sizeof(T))};
        } else if constexpr (std::is_same_v<T, float>) {
            return value;
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<double>(value);
        } else if constexpr (std::is_convertible_v<const T&, const char*>) {
            // A null C string prints as nothing, as a null reference does.
            const char* text = value;
            return text == nullptr ? std::string_view{} : std::string_view(text);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string_view(value);
        } else if constexpr (requires {
                                 { value.ToString() } -> std::convertible_to<std::string>;
                             }) {
            return std::string(value.ToString());
        } else {
            static_assert(sizeof(T) == 0, "host::Format has no conversion for this argument type");
        }
    }

    Value value_;
};

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatArgs(format, list);
}

}  // namespace host

}  // namespace resident
