/*
 * Sets three global shader vectors and registers the resident layer's component types by name. A
 * registrar object at namespace scope passes Load to the registration hooks, and Load sets the
 * vectors before it calls RegisterTypes. Five types register through their own RegisterType
 * function, while the rest are registered here, some with named fields.
 */
#include "startup/GlobalEnter.h"

#include "core/CoroutineMgr.h"
#include "host/app/ShaderGlobals.h"
#include "host/object/TypeRegistry.h"
#include "registry/RegistrationHooks.h"
#include "resources/AudioMgr.h"
#include "resources/FontMgr.h"
#include "resources/PoolManager.h"
#include "resources/ResMgr.h"
#include "startup/ArenaUploadMgr.h"
#include "startup/ConstMgr.h"
#include "startup/GameEntry.h"
#include "startup/GameMgr.h"
#include "startup/IncludeEverything.h"
#include "startup/ReturnLoginSceneLogic.h"
#include "startup/TypeRef.h"

namespace resident {

namespace {
// Only the address of Load is handed over here; no other line in this file calls Load, so removing
// this object would leave both the vectors and the types unset.
const RegistrationHooks::Registrar hook("GlobalEnter.Load", &GlobalEnter::Load);
}  // namespace

void GlobalEnter::Load() {
    host::ShaderGlobals::SetVector("KS_RollWorld", {0, 1, 0, 0});
    host::ShaderGlobals::SetVector("KS_RollWorld_Fog", {0, 0, 0, 0});
    host::ShaderGlobals::SetVector("KS_RollWorld_FogRange", {0, 0, 0, 0});
    RegisterTypes();
}

void GlobalEnter::RegisterTypes() {
    GameMgr::RegisterType();
    ResMgr::RegisterType();
    FontMgr::RegisterType();
    PoolManager::RegisterType();
    AudioMgr::RegisterType();
    host::TypeRegistry::Register<CoroutineMgr>("CoroutineMgr");
    // Scenes refer to types and fields by these strings, so a string has to stay the same even
    // when the C++ member is renamed.
    host::TypeRegistry::Register<ConstMgr>("ConstMgr")
        .Field("PivotFxFireBottom", &ConstMgr::PivotFxFireBottom)
        .Field("PivotFxFireTop", &ConstMgr::PivotFxFireTop);
    host::TypeRegistry::Register<ReturnLoginSceneLogic>("ReturnLoginSceneLogic")
        .Field("_stop", &ReturnLoginSceneLogic::_stop);
    host::TypeRegistry::Register<ArenaUploadMgr>("ArenaUploadMgr")
        .Field("StarUserId", &ArenaUploadMgr::StarUserId)
        .Field("MaxUserId", &ArenaUploadMgr::MaxUserId);
    host::TypeRegistry::Register<IncludeEverything>("IncludeEverything");
    host::TypeRegistry::Register<TypeRef>("TypeRef");
    host::TypeRegistry::Register<GameEntry>("GameEntry");
}

}  // namespace resident
