#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace resident::asset_key {

inline std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    __extension__ typedef unsigned __int128 Wide;  // the 64 x 64 -> 128-bit multiply
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A multiply-mix hash over 16-byte steps: keys are short paths, and the
// table needs speed far more than resistance to chosen collisions (the list
// is signed content).
inline std::uint64_t Hash(std::string_view key) {
    constexpr std::uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull, k2 = 0x8ebc6af09c88c6e3ull;
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = k0 ^ n;
    for (; n >= 16; p += 16, n -= 16) h = Mix(Load64(p) ^ k1, Load64(p + 8) ^ h);
    if (n >= 8) {
        h = Mix(Load64(p) ^ k2, h ^ k1);
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        h = Mix(tail ^ k1, h ^ k2);
    }
    return Mix(h ^ k0, k1);
}

// The slot's tag is the hash's top 32 bits, the top one set so that a zero
// tag can mark an empty slot. A key's home slot is taken from the bits just
// below the top one, so the tag alone names the home of any table of up to
// 2^31 slots: keys can be staged as (tag, key) pairs and placed later.
inline std::uint32_t Tag(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32) | 0x80000000u;
}

// `bits` is log2 of the table's slot count, at least 1.
inline std::size_t Home(std::uint64_t hash, unsigned bits) {
    return static_cast<std::size_t>((hash << 1) >> (64 - bits));
}

// The same home from the tag, for `bits` up to 31.
inline std::size_t HomeOfTag(std::uint32_t tag, unsigned bits) {
    return static_cast<std::uint32_t>(tag << 1) >> (32 - bits);
}

}  // namespace resident::asset_key
