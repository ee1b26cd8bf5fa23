#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/crypto/Bytes.h"
#include "host/crypto/Ed25519.h"

namespace resident::host::codeload {

// What the application folder allows: the key the main logic must be signed
// with (GameMain.pub) and whether unsigned development builds may load
// (Configs/MainLogicSetting.json, {"AllowDevelopmentBuilds": true}).
struct CodeLoadPolicy {
    static constexpr std::string_view kPublicKeyFile = "GameMain.pub";
    static constexpr std::string_view kSettingFile = "Configs/MainLogicSetting.json";

    std::optional<crypto::Ed25519PublicKey> publicKey;
    bool allowUnsigned = false;

    // Read from the application folder; a missing or broken file allows
    // nothing (and a broken one is reported).
    static CodeLoadPolicy FromApplicationFolder();
};

// Brings main-logic modules into the running process. A module is a shared
// object built against the public headers; when it is opened the loader calls
// its entry function, which registers its component types, and when the
// engine ends it calls the exit function (if any) before the module goes:
//
//   extern "C" int ResidentMainLogicRegister();     // 0 = registered
//   extern "C" void ResidentMainLogicUnregister();  // optional
//
// Modules belong to the running engine.
class CodeLoader {
public:
    static constexpr const char* kRegisterSymbol = "ResidentMainLogicRegister";
    static constexpr const char* kUnregisterSymbol = "ResidentMainLogicUnregister";

    // Puts the image into a sealed memory file, checks `signature` against
    // the policy's key on the sealed bytes, and only then opens it from the
    // descriptor. Without a signature the image loads only where the policy
    // allows unsigned builds. Throws InvalidDataError (refused: nothing of the
    // image is left mapped) or IoError.
    static void LoadImage(crypto::ByteSpan image, const std::optional<crypto::Ed25519Signature>& signature,
                          const CodeLoadPolicy& policy);

    // The developer's own build, unsigned: the module file, or a build
    // folder holding kLocalBuildFile.
    static constexpr const char* kLocalBuildFile = "libgamemain.so";
    static void LoadLocalBuild(const std::filesystem::path& path);

    // Modules the running engine has loaded.
    static int LoadedCount();
};

}  // namespace resident::host::codeload
