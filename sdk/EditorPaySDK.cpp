#include "sdk/EditorPaySDK.h"

#include "sdk/SDKAdapterTypes.h"

namespace {
const bool declared = (SDKAdapterTypes::Declare<EditorPaySDK>("EditorPaySDK"), true);
}
