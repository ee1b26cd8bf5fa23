// The module's entry and exit functions, which the resident loader calls when
// it opens and before it closes the module.
#include "DemoGameStart.h"
#include "host/object/TypeRegistry.h"

extern "C" int ResidentMainLogicRegister() {
    resident::host::TypeRegistry::Register<demo::DemoGameStart>("DemoGameStart");
    return 0;
}

extern "C" void ResidentMainLogicUnregister() {
    resident::host::TypeRegistry::Unregister("DemoGameStart");
}
