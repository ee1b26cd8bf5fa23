/*
 * Registers the font component and its list under their content names.
 */
#include "resources/FontMgr.h"

#include "host/object/TypeRegistry.h"

namespace resident {

void FontMgr::RegisterType() {
    host::TypeRegistry::Register<FontMgr>("FontMgr").Field("FontList", &FontMgr::FontList);
}

}  // namespace resident
