#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace resident::host::net {

// `text` with every byte outside the unreserved characters and '/' written as
// %XX, so a folder called "my data", "100%" or "数据" survives as one path.
std::string PercentEncodePath(std::string_view text);

// The file:// address of `path` (made absolute); reading it gives back exactly
// the file at `path`, whatever characters its folders have.
std::string FileUrl(const std::filesystem::path& path);

}  // namespace resident::host::net
