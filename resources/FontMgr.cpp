#include "resources/FontMgr.h"

#include "host/object/TypeRegistry.h"

void FontMgr::RegisterType() { host::TypeRegistry::Register<FontMgr>("FontMgr").Field("FontList", &FontMgr::FontList); }
