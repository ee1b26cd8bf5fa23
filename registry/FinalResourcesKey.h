#pragma once

#include <optional>
#include <string>

namespace resident {

// The folder key of a record's content under the download address:
// platform + "-" + resources key, none counting as empty text.
std::string FinalResourcesKey(const std::optional<std::string>& platform,
                              const std::optional<std::string>& resourcesKey);

}  // namespace resident
