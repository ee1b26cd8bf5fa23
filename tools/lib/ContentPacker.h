#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/Errors.h"

namespace resident::crates::pack {

// How far a pack has come: first every source file is read and checked,
// then every bundle is written.
struct PackProgress {
    enum class Stage { Checking, Writing };
    Stage stage = Stage::Checking;
    int done = 0;
    int total = 0;
    std::uint64_t bytes = 0;  // read (checking) or written (writing) so far
};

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
    // Check every source file and report all the bad ones, instead of stopping at the first.
    bool keepGoing = false;
    std::function<void(const PackProgress&)> progress;
};

// One input that cannot be packed: the file (as found on disk) and why.
struct PackProblem {
    std::string file;
    std::string reason;
};

// The inputs that cannot be packed; nothing has been written when it is thrown.
class PackFailed : public host::InvalidDataError {
public:
    explicit PackFailed(std::vector<PackProblem> problems);
    const std::vector<PackProblem>& problems() const { return problems_; }

private:
    std::vector<PackProblem> problems_;
};

struct PackResult {
    int bundles = 0;
    int assets = 0;
    std::uint64_t bytes = 0;  // of the bundles written
    std::string versionFile;  // path of the version file in the CDN folder
};

// Turns a content source tree into a CDN folder and an application folder.
// The same input always gives byte-identical output. Every input is checked
// as what its extension says it is (a PNG decodes, a template, a JSON file and
// a glyph atlas parse, a clip decodes) before anything is written; the bad
// ones are thrown as PackFailed. Other refusals throw host::ArgumentError,
// host::InvalidDataError or host::IoError with a message for the user.
class ContentPacker {
public:
    static PackResult Pack(const PackOptions& options);
};

}  // namespace resident::crates::pack
