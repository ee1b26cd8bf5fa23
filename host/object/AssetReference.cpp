#include "host/object/AssetReference.h"

#include <utility>

namespace resident::host {
namespace {
// A code table like the type registry: it says how, not what is loaded.
AssetResolver::Lookup& Installed() {
    static AssetResolver::Lookup lookup;
    return lookup;
}
}  // namespace

AssetResolver::Lookup AssetResolver::Install(Lookup lookup) {
    return std::exchange(Installed(), std::move(lookup));
}

bool AssetResolver::installed() {
    return static_cast<bool>(Installed());
}

ResolvedAsset AssetResolver::Resolve(std::string_view path, std::string& problem) {
    if (!Installed()) {
        problem = "no asset lookup is installed to find '" + std::string(path) + "'";
        return {};
    }
    ResolvedAsset found = Installed()(path, problem);
    if (!found.object && problem.empty()) problem = "no asset '" + std::string(path) + "'";
    return found;
}

}  // namespace resident::host
