// The module's entry and exit functions, which the resident loader calls when
// it opens and before it closes the module.
#include "DemoBattle.h"
#include "DemoGameStart.h"
#include "DemoSpark.h"
#include "DemoUnit.h"
#include "host/object/TypeRegistry.h"

namespace {

constexpr const char* kTypes[] = {"DemoGameStart", "DemoBattle", "DemoUnit", "DemoSpark"};

}  // namespace

extern "C" int ResidentMainLogicRegister() {
    try {
        demo::DemoGameStart::RegisterType();
        demo::DemoBattle::RegisterType();
        demo::DemoUnit::RegisterType();
        demo::DemoSpark::RegisterType();
        return 0;
    } catch (...) {
        return 1;  // a name taken by another type: the loader refuses the module
    }
}

extern "C" void ResidentMainLogicUnregister() {
    for (const char* type : kTypes) resident::host::TypeRegistry::Unregister(type);
}
