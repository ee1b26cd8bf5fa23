/*
 * Declares the EditorPaySDK component type during static initialisation, without any call.
 */
#include "sdk/EditorPaySDK.h"

#include "sdk/SDKAdapterTypes.h"

namespace resident {

namespace {
const bool declared = (SDKAdapterTypes::Declare<EditorPaySDK>("EditorPaySDK"), true);
}

}  // namespace resident
