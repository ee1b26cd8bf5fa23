/*
 * Binds component classes to the names and fields by which scenes and templates refer to them. One
 * helper per group of components calls TypeRegistry::Register with a name and chains a Field call
 * for each value that data may set. RenderTypes::Register runs the helpers behind a function-local
 * static, and a namespace-scope constant calls it while the library loads. The strings are the
 * contract with stored data, so a class or member can be renamed in C++ only if its string stays
 * as it is.
 */
#include "render/RenderTypes.h"

#include "host/graphics/Camera.h"
#include "host/graphics/RenderTexture.h"
#include "host/graphics/Renderer.h"
#include "host/object/TypeRegistry.h"
#include "host/ui/Canvas.h"
#include "host/ui/InputField.h"
#include "host/ui/UiTypes.h"
#include "render/AdjustForceFullScreen.h"
#include "render/AdjustFullScreenBg.h"
#include "render/AdjustFullScreenPanel.h"
#include "render/AdjustRoot.h"
#include "render/AdjustScreen.h"
#include "render/BackgroudFollow.h"
#include "render/BackgroudItem.h"
#include "render/BoxToFixPanel.h"
#include "render/CameraFollow.h"
#include "render/CanvasControl.h"
#include "render/CanvasControlRenderer.h"
#include "render/ChangeMeshRenderSortOrder.h"
#include "render/CustomScrollRect.h"
#include "render/FormatParticleScale.h"
#include "render/HeroRelation.h"
#include "render/NotchEditorHolder.h"
#include "render/PlanarShaowCamera.h"
#include "render/RenderPlanarShadow.h"
#include "render/ShadowRenderFlag.h"
#include "render/SkeletonRelation.h"
#include "render/SkeletonUpdate.h"
#include "render/StackedGameCamera.h"
#include "render/TextInputController.h"
#include "render/VolumeControl.h"

namespace resident {
namespace {
using host::TypeRegistry;

// Scenes and templates name these types from the first one on.
const bool kRegistered = (RenderTypes::Register(), true);

// ViewPortRect needs a getter and setter pair because its type is converted on the way; the other
// fields here are bound directly by member pointer.
void RegisterCameras() {
    TypeRegistry::Register<StackedGameCamera>("StackedGameCamera")
        .Field(
            "ViewPortRect",
            [](const StackedGameCamera& c) {
                // The rectangle travels as a Vec4 in the order x, y, width, height, so the default
                // {0, 0, 1, 1} becomes (0, 0, 1, 1).
                return host::Vec4{c.ViewPortRect.x, c.ViewPortRect.y, c.ViewPortRect.width, c.ViewPortRect.height};
            },
            [](StackedGameCamera& c, host::Vec4 r) {
                // Must mirror the getter's order: z is the width and w the height, not a right and
                // a bottom edge.
                c.ViewPortRect = {r.x, r.y, r.z, r.w};
            })
        .Field("ApplyViewPort", &StackedGameCamera::ApplyViewPort)
        .Field("CameraType", &StackedGameCamera::CameraType)
        .Field("Layer", &StackedGameCamera::Layer)
        .Field("ForceDisable", &StackedGameCamera::ForceDisable);
    // The leading underscore of _InitOffset is part of the registered name, as it is of the
    // member.
    TypeRegistry::Register<CameraFollow>("CameraFollow")
        .Field("Follow", &CameraFollow::Follow)
        .Field("Smoothing", &CameraFollow::Smoothing)
        .Field("ShakeFac", &CameraFollow::ShakeFac)
        .Field("DoShake", &CameraFollow::DoShake)
        .Field("_InitOffset", &CameraFollow::_InitOffset)
        .Field("Camera", &CameraFollow::Camera)
        .Field("Sky", &CameraFollow::Sky);
    TypeRegistry::Register<VolumeControl>("VolumeControl").Field("GrayAmount", &VolumeControl::GrayAmount);
}

// The spelling of these names follows the classes; correcting only the string would cut off data
// that uses the present one.
void RegisterBackgrounds() {
    TypeRegistry::Register<BackgroudFollow>("BackgroudFollow")
        .Field("BackgroudInfos", &BackgroudFollow::BackgroudInfos)
        .Field("DeltaX", &BackgroudFollow::DeltaX)
        .Field("CloudInfos", &BackgroudFollow::CloudInfos)
        .Field("CameraDistanceInfos", &BackgroudFollow::CameraDistanceInfos);
    TypeRegistry::Register<BackgroudItem>("BackgroudItem").Field("Index", &BackgroudItem::Index);
}

// Both canvas controls register a field called ParentCanvas and one called AutoApply; a field name
// belongs to its own type, so they do not clash.
void RegisterSorting() {
    TypeRegistry::Register<CanvasControl>("CanvasControl")
        .Field("SortingOrderDelta", &CanvasControl::SortingOrderDelta)
        .Field("MyCanvas", &CanvasControl::MyCanvas)
        .Field("ParentCanvas", &CanvasControl::ParentCanvas)
        .Field("AutoApply", &CanvasControl::AutoApply);
    TypeRegistry::Register<CanvasControlRenderer>("CanvasControlRenderer")
        .Field("BaseSortOrder", &CanvasControlRenderer::BaseSortOrder)
        .Field("ForceAddSortOrder", &CanvasControlRenderer::ForceAddSortOrder)
        .Field("ParentCanvas", &CanvasControlRenderer::ParentCanvas)
        .Field("AutoApply", &CanvasControlRenderer::AutoApply)
        .Field("Orders", &CanvasControlRenderer::Orders);
    // The GameHost namespace is left out of the registered name, so a class of the same short name
    // elsewhere would compete for it.
    TypeRegistry::Register<GameHost::ChangeMeshRenderSortOrder>("ChangeMeshRenderSortOrder")
        .Field("SortingOrder", &GameHost::ChangeMeshRenderSortOrder::SortingOrder);
    // With no fields, the type can be named by a scene but takes no values through this
    // registration.
    TypeRegistry::Register<GameHost::NewBehaviourScript>("NewBehaviourScript");
}

// The listener ids that ShadowRenderFlag keeps are not registered: they belong to a live
// subscription and mean nothing in stored data.
void RegisterShadows() {
    TypeRegistry::Register<ShadowRenderFlag>("ShadowRenderFlag")
        .Field("ShadowFlag", &ShadowRenderFlag::ShadowFlag)
        .Field("OwnerCam", &ShadowRenderFlag::OwnerCam)
        .Field("IsMain", &ShadowRenderFlag::IsMain);
    TypeRegistry::Register<PlanarShaowCamera>("PlanarShaowCamera")
        .Field("ShadowCamera", &PlanarShaowCamera::ShadowCamera)
        .Field("Ground", &PlanarShaowCamera::Ground);
    // A pure marker: its presence on an object is the whole information, so the name is enough.
    TypeRegistry::Register<Game::Render::RenderPlanarShadow>("RenderPlanarShadow");
}

// Five of these types are registered by name alone; only BoxToFixPanel and NotchEditorHolder
// expose a value.
void RegisterScreenAdaptation() {
    TypeRegistry::Register<AdjustScreen>("AdjustScreen");
    TypeRegistry::Register<AdjustRoot>("AdjustRoot");
    TypeRegistry::Register<AdjustFullScreenPanel>("AdjustFullScreenPanel");
    TypeRegistry::Register<AdjustFullScreenBg>("AdjustFullScreenBg");
    TypeRegistry::Register<AdjustForceFullScreen>("AdjustForceFullScreen");
    TypeRegistry::Register<BoxToFixPanel>("BoxToFixPanel").Field("DelayTime", &BoxToFixPanel::DelayTime);
    TypeRegistry::Register<NotchEditorHolder>("NotchEditorHolder").Field("DebugInfo", &NotchEditorHolder::DebugInfo);
}

void RegisterSceneHelpers() {
    auto scroll = TypeRegistry::Register<CustomScrollRect>("CustomScrollRect");
    // The registration is held in a variable so that this helper can add the scroll fields to the
    // same CustomScrollRect entry.
    host::AddScrollRectFields(scroll);
    TypeRegistry::Register<FormatParticleScale>("FormatParticleScale")
        .Field("DefaultScale", &FormatParticleScale::DefaultScale)
        .Field("_rectTransform", &FormatParticleScale::_rectTransform);
    // No fields: the update interval is shared through a service slot, and _time is a running
    // value rather than a setting.
    TypeRegistry::Register<SkeletonUpdate>("SkeletonUpdate");
    // A reference filled in from data wins; TextInputController::Awake searches for the field only
    // when this one is empty.
    TypeRegistry::Register<TextInputController>("TextInputController").Field("input", &TextInputController::input);
    TypeRegistry::Register<HeroRelation>("HeroRelation").Field("SkeletonDataAsset", &HeroRelation::SkeletonDataAsset);
    TypeRegistry::Register<SkeletonRelation>("SkeletonRelation")
        .Field("SkeletonDataAsset", &SkeletonRelation::SkeletonDataAsset);
}
}  // namespace

// Safe to reach from both the load-time constant and an explicit call, since the work hangs on the
// static below.
void RenderTypes::Register() {
    // The language runs this initialiser once, even with concurrent callers; later calls find it
    // set and register nothing twice.
    static const bool once = [] {
        RegisterCameras();
        RegisterBackgrounds();
        RegisterSorting();
        RegisterShadows();
        RegisterScreenAdaptation();
        RegisterSceneHelpers();
        return true;
    }();
    (void)once;
    (void)kRegistered;
}

}  // namespace resident
