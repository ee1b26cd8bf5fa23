#pragma once

#include <filesystem>
#include <string_view>

namespace resident::crates {

// Names that come from version files, manifests and bundle tables end up in
// file paths under the cache folder. Only plain relative names made of
// "/"-separated segments are allowed: no "." or ".." segment, no empty
// segment, nothing absolute, no backslash, no drive colon, no NUL.
class ContentPath {
public:
    // Throws host::InvalidDataError naming `what` and the offending name.
    static void Check(std::string_view name, std::string_view what);
    static bool IsSafe(std::string_view name);
    // `folder` / `name`, after checking `name`.
    static std::filesystem::path Inside(const std::filesystem::path& folder, std::string_view name,
                                        std::string_view what);
};

}  // namespace resident::crates
