#pragma once

#include <optional>
#include <string>

namespace resident {

// One entry of the asset list. Strings keep the list's null/empty
// distinction: a member absent from the file stays null.
struct AssetInfo {
    std::optional<std::string> Name;
    std::optional<std::string> Ex;
    std::optional<std::string> Dir;
    bool UIAtlas = false;

    std::string FullPath() const { return Dir.value_or("") + "/" + Name.value_or("") + Ex.value_or(""); }
};

}  // namespace resident
