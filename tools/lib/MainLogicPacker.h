#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/crypto/Bytes.h"

namespace resident::crates::pack {

// One main-logic asset the packer adds to the content.
struct MainLogicAsset {
    std::string path;  // full asset path
    host::crypto::ByteVector data;
};

// Splits a main-logic module into gzip parts and writes the record that the
// player holds them to, signed with the content key; the public half of the
// key goes into the application folder.
class MainLogicPacker {
public:
    static constexpr const char* kRecordName = "GameMain_Record";
    static constexpr const char* kPublicKeyFile = "GameMain.pub";

    // `parts` is 2 or 3; `signingKeyFile` holds the Ed25519 seed as 64 hex
    // digits. Throws host::ArgumentError for bad input.
    static std::vector<MainLogicAsset> Pack(const std::filesystem::path& image, int parts,
                                            const std::filesystem::path& signingKeyFile,
                                            const std::filesystem::path& appFolder);

    // Writes a new random seed to `file` unless the file exists already;
    // true when it wrote one.
    static bool GenerateKey(const std::filesystem::path& file);
    static host::crypto::ByteVector ReadSeed(const std::filesystem::path& file);
};

}  // namespace resident::crates::pack
