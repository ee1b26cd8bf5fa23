/*
 * Joins the two parts with a dash that stays when either is absent: "android-".
 */
#include "registry/FinalResourcesKey.h"

namespace resident {

std::string FinalResourcesKey(const std::optional<std::string>& platform,
                              const std::optional<std::string>& resourcesKey) {
    return platform.value_or("") + "-" + resourcesKey.value_or("");
}

}  // namespace resident
