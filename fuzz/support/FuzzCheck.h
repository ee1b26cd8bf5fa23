// What every fuzz target needs: a property check that stops the run where the
// fuzzer can see it, and the input as text for the readers that take text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace resident::fuzz {

// abort() rather than an exception: the readers under test catch exceptions,
// and a broken property must never be mistaken for refused input.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace resident::fuzz
