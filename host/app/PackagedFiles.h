#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace resident::host {

// The files shipped inside the application folder, addressed by relative paths
// with '/' separators. Only paths that stay inside the root are followed, so a
// name read from configuration or content cannot reach the rest of the disk.
class PackagedFiles {
public:
    PackagedFiles() = default;
    explicit PackagedFiles(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    // Why `relativePath` is refused, or empty when it is acceptable.
    static std::string_view RefusalReason(std::string_view relativePath);

    // The file's location; empty (with a warning) for a refused path.
    std::optional<std::filesystem::path> Resolve(std::string_view relativePath) const;
    // The file's bytes; empty when refused, missing or unreadable.
    std::optional<std::string> Read(std::string_view relativePath) const;
    // True for an accepted path naming a regular file.
    bool Exists(std::string_view relativePath) const;

private:
    std::filesystem::path root_;
};

}  // namespace resident::host
