#pragma once

// The demo's CDN folders as a test reads them: every file by its URL path,
// the bundles the version file lists, and whether a player's cache holds
// each of them whole and true.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/crypto/Hasher.h"

namespace resident::e2e {

namespace fs = std::filesystem;

inline const fs::path kDemoDir = RESIDENT_DEMO_DIR;
inline constexpr const char* kVersionFile = "/main/bundles-windows/versions_dev_windows.json";

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "/main/bundles-windows/x.bundle" → its bytes.
inline std::map<std::string, std::string> ReadTree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) tree["/" + fs::relative(entry.path(), root).generic_string()] = ReadFile(entry);
    return tree;
}

struct BundleEntry {
    std::string file;  // as named on the server and in the cache
    std::uint64_t size = 0;
    std::string hash;  // MD5 of the payload after the 41-byte header
};

// The bundles of every manifest the version file of `cdn` lists.
inline std::vector<BundleEntry> Bundles(const fs::path& cdn) {
    const fs::path folder = cdn / "main/bundles-windows";
    std::vector<BundleEntry> bundles;
    // The version file is signed: its body follows the signature line.
    const std::string signedVersion = ReadFile(cdn / std::string(kVersionFile).substr(1));
    const auto version = nlohmann::json::parse(signedVersion.substr(signedVersion.find('\n') + 1));
    for (const auto& manifest : version.at("manifests")) {
        const auto parsed = nlohmann::json::parse(ReadFile(folder / manifest.at("file").get<std::string>()));
        for (const auto& bundle : parsed.at("bundles"))
            bundles.push_back({bundle.at("file"), bundle.at("size"), bundle.at("hash")});
    }
    return bundles;
}

// The file of that name anywhere under `folder`, or empty.
inline fs::path FindFile(const fs::path& folder, const std::string& name) {
    if (!fs::exists(folder)) return {};
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() == name) return entry.path();
    return {};
}

// What is wrong with the cached copies of `bundles` under `data`: missing
// (when `required`), a wrong length, or a payload that is not the listed one.
inline std::vector<std::string> CacheProblems(const fs::path& data, const std::vector<BundleEntry>& bundles,
                                              bool required) {
    std::vector<std::string> problems;
    for (const auto& bundle : bundles) {
        const fs::path cached = FindFile(data, bundle.file);
        if (cached.empty()) {
            if (required) problems.push_back(bundle.file + ": not in the cache");
            continue;
        }
        const std::string bytes = ReadFile(cached);
        if (bytes.size() != bundle.size) {
            problems.push_back(bundle.file + ": " + std::to_string(bytes.size()) + " bytes, not " +
                               std::to_string(bundle.size));
            continue;
        }
        if (host::crypto::Md5Hex(std::string_view(bytes).substr(41)) != bundle.hash)
            problems.push_back(bundle.file + ": payload digest differs from the manifest");
    }
    return problems;
}

}  // namespace resident::e2e
