/*
 * Declares the utility adapter by name during static initialisation, through a dummy constant.
 */
#include "sdk/WeChatMiniGameSDK.h"

#include "sdk/SDKAdapterTypes.h"

namespace resident {

namespace {
const bool declared = (SDKAdapterTypes::Declare<WeChatMiniGameSDK>("WeChatMiniGameSDK"), true);
}

}  // namespace resident
