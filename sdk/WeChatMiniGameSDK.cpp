#include "sdk/WeChatMiniGameSDK.h"

#include "sdk/SDKAdapterTypes.h"

namespace {
const bool declared = (SDKAdapterTypes::Declare<WeChatMiniGameSDK>("WeChatMiniGameSDK"), true);
}
