#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "crates/CratesSettings.h"
#include "host/crypto/Ed25519.h"
#include "host/crypto/Hasher.h"

namespace resident::crates::test {

// A content key for one test: its seed in a key file under `folder` (what the
// packer signs with) and its public half trusted by the running engine's
// package. Call with an engine running.
inline host::crypto::Ed25519PrivateKey ContentSeed(std::uint8_t tag = 1) {
    host::crypto::Ed25519PrivateKey seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(tag * 31 + i);
    return seed;
}

inline std::filesystem::path UseContentKey(const std::filesystem::path& folder, std::uint8_t tag = 1) {
    const auto seed = ContentSeed(tag);
    std::filesystem::create_directories(folder);
    const auto file = folder / "content.key";
    std::ofstream(file) << host::crypto::ToHex(seed) << "\n";
    CratesSettings::contentKey = host::crypto::Ed25519DerivePublicKey(seed);
    return file;
}

}  // namespace resident::crates::test
