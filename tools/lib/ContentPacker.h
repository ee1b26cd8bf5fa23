#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace resident::crates::pack {

struct PackOptions {
    std::filesystem::path source;  // content source tree (Assets/..., optional App/, ServerList.json)
    std::filesystem::path cdn;     // output: what the content server serves
    std::filesystem::path app;     // output: the application folder
    std::string version = "1";
    std::int64_t timestamp = 0;
    std::string manifestName = "main";
    std::string versionFileName = "versions.json";
    // Bundle files without extension, served as "<name>/<hash>.empty".
    bool extensionless = false;
    // Main-logic module, split into `mainLogicParts` (2 or 3) gzip parts
    // with a record of them signed with the Ed25519 seed (64 hex digits) in
    // `signingKey` (see MainLogicPacker).
    std::optional<std::filesystem::path> mainLogic;
    int mainLogicParts = 2;
    std::optional<std::filesystem::path> signingKey;
    std::function<void(const std::string&)> progress;
};

struct PackResult {
    int bundles = 0;
    int assets = 0;
    std::string versionFile;  // path of the version file in the CDN folder
};

// Turns a content source tree into a CDN folder and an application folder.
// The same input always gives byte-identical output. Throws
// host::ArgumentError or host::InvalidDataError with a message for the user.
class ContentPacker {
public:
    static PackResult Pack(const PackOptions& options);
};

}  // namespace resident::crates::pack
