/*
 * Declares the login adapter by name during static initialisation, and renames its scene object
 * when the component starts.
 */
#include "sdk/WeChatMiniGameLoginSDK.h"

#include "host/scene/SceneObject.h"
#include "sdk/SDKAdapterTypes.h"

namespace resident {

namespace {
const bool declared = (SDKAdapterTypes::Declare<WeChatMiniGameLoginSDK>("WeChatMiniGameLoginSDK"), true);
}

void WeChatMiniGameLoginSDK::Start() {
    sceneObject().setName("WeChatMiniGameSDK");
}

}  // namespace resident
