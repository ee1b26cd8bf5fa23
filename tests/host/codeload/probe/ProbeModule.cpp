// The smallest main-logic module: one component type, registered when the
// loader opens it and withdrawn before it closes. It holds no static data of
// the headers' inline functions (a real main logic does, and the dynamic loader
// then keeps it mapped for the life of the process), so a test can watch its
// image leave the process when the engine ends.
#include "host/object/TypeRegistry.h"
#include "host/scene/Component.h"

namespace {

class CodeLoadProbe final : public resident::host::Component {};

}  // namespace

extern "C" int ResidentMainLogicRegister() {
    resident::host::TypeRegistry::Register<CodeLoadProbe>("CodeLoadProbe");
    return 0;
}

extern "C" void ResidentMainLogicUnregister() {
    resident::host::TypeRegistry::Unregister("CodeLoadProbe");
}
