#pragma once

#include <memory>
#include <string>

#include "resources/AssetInfoList.h"

namespace resident {

// The content a view handle was first seen with: the index map object (by
// identity) and the view resource version.
struct ViewResourceIdentity {
    std::shared_ptr<const AssetInfoList::Index> AssetIndex;
    std::string Version;
};

}  // namespace resident
