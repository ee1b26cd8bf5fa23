#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace resident {

namespace host {

// A 128-bit identifier. The bytes are kept in the order the text shows them,
// so comparing bytes orders GUIDs exactly as comparing their text does.
class Guid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    static const Guid Empty;

    constexpr Guid() = default;
    constexpr explicit Guid(const Bytes& bytes) : bytes_(bytes) {}

    // A random (version 4, RFC 4122 variant) GUID from the system's CSPRNG.
    static Guid NewGuid();

    // Accepts "D" (8-4-4-4-12 hex digits with hyphens), "N" (32 digits) and
    // "B" ("{D}") forms in either case, ignoring surrounding white space.
    static std::optional<Guid> TryParse(std::string_view text);
    // As TryParse, but throws host::FormatError.
    static Guid Parse(std::string_view text);

    // 'D' (default): lower-case hyphenated; 'N': 32 digits; 'B': in braces.
    // An unknown format letter throws host::FormatError.
    std::string ToString(char format = 'D') const;

    const Bytes& bytes() const { return bytes_; }
    bool IsEmpty() const { return *this == Guid{}; }

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr std::strong_ordering operator<=>(const Guid&, const Guid&) = default;

private:
    Bytes bytes_{};
};

inline constexpr Guid Guid::Empty{};

}  // namespace host

}  // namespace resident

template <>
struct std::hash<resident::host::Guid> {
    std::size_t operator()(const resident::host::Guid& guid) const noexcept;
};
