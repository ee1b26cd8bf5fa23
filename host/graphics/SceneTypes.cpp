/*
 * Describes the scene component types to TypeRegistry, pairing each type and field name with a
 * member pointer or a getter and setter. RegisterSceneTypes does the work once, however often it
 * is called, and a static initialiser calls it at program start. Since that can happen before
 * main, TypeRegistry has to be usable during static initialisation. The names are separate
 * strings, so renaming a C++ member leaves its registered name as it was.
 */
#include "host/graphics/SceneTypes.h"

#include "host/animation/Animation.h"
#include "host/graphics/Camera.h"
#include "host/graphics/MeshRenderer.h"
#include "host/graphics/ParticleSystem.h"
#include "host/graphics/ParticleSystemRenderer.h"
#include "host/graphics/SpriteRenderer.h"
#include "host/object/TypeRegistry.h"
#include "host/physics/BoxCollider2D.h"
#include "host/skeleton/SkeletonAnimation.h"

namespace resident::host {
namespace {

// The members are registered directly except rect, which travels as a Vec4.
void RegisterCamera() {
    TypeRegistry::Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field(
            "rect",
            [](const Camera& c) {
                // Width and height take the z and w places, and the setter below must undo the
                // same order: (0, 0, 0.5, 1) is a rectangle 0.5 wide and 1 high.
                return Vec4{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
            },
            [](Camera& c, Vec4 r) {
                c.rect = {r.x, r.y, r.z, r.w};
            })
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("renderType", &Camera::renderType)
        .Field("cullingMask", &Camera::cullingMask);
}

// Each builder is kept in a variable so that AddRendererFields can add to it after the type's own
// fields. A new renderer type needs that call as well.
void RegisterRenderers() {
    auto mesh = TypeRegistry::Register<MeshRenderer>("MeshRenderer");
    AddRendererFields(mesh);
    // The sprite goes through spriteAsset and setSpriteAsset, so an assignment from the registry
    // takes the same path as one from code.
    auto sprite = TypeRegistry::Register<SpriteRenderer>("SpriteRenderer")
                      .Field("color", &SpriteRenderer::color)
                      .Field(
                          "sprite", [](const SpriteRenderer& r) { return r.spriteAsset(); },
                          [](SpriteRenderer& r, AssetRef<Sprite> s) { r.setSpriteAsset(std::move(s)); });
    AddRendererFields(sprite);
    auto particles = TypeRegistry::Register<ParticleSystemRenderer>("ParticleSystemRenderer");
    AddRendererFields(particles);
    auto skeleton = TypeRegistry::Register<SkeletonAnimation>("SkeletonAnimation")
                        .Field("skeletonDataAsset", &SkeletonAnimation::skeletonDataAsset)
                        .Field("initialSkinName", &SkeletonAnimation::initialSkinName)
                        .Field("AnimationName", &SkeletonAnimation::AnimationName)
                        .Field("loop", &SkeletonAnimation::loop)
                        .Field("timeScale", &SkeletonAnimation::timeScale)
                        .Field("autoUpdate", &SkeletonAnimation::autoUpdate);
    AddRendererFields(skeleton);
}

// The two over-lifetime members are exposed as their key lists, not as curve or gradient objects.
// The getters return copies and the setters replace the whole list, so changing one key means
// reading the list, editing it and setting it back.
void RegisterParticleSystem() {
    TypeRegistry::Register<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("emitDirection", &ParticleSystem::emitDirection)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("velocityOverLifetime", &ParticleSystem::velocityOverLifetime)
        .Field(
            "sizeOverLifetime", [](const ParticleSystem& p) { return p.sizeOverLifetime.keys; },
            [](ParticleSystem& p, std::vector<Curve::Key> keys) { p.sizeOverLifetime.keys = std::move(keys); })
        .Field(
            "colorOverLifetime", [](const ParticleSystem& p) { return p.colorOverLifetime.keys; },
            [](ParticleSystem& p, std::vector<Gradient::Key> keys) { p.colorOverLifetime.keys = std::move(keys); });
}

// The comma expression drops the void result and yields true, which gives the call a variable to
// initialise.
const bool kRegistered = (RegisterSceneTypes(), true);

}  // namespace

void RegisterSceneTypes() {
    // A function-local static is initialised on the first call, and other threads calling
    // meanwhile wait for it. An explicit call from another static initialiser may therefore come
    // before kRegistered without registering anything twice. The registration functions must not
    // call RegisterSceneTypes themselves, as re-entering this initialiser is undefined.
    static const bool once = [] {
        RegisterCamera();
        RegisterRenderers();
        RegisterParticleSystem();
        TypeRegistry::Register<Animation>("Animation")
            .Field("clips", &Animation::clips)
            .Field("clip", &Animation::clip)
            .Field("playAutomatically", &Animation::playAutomatically);
        TypeRegistry::Register<BoxCollider2D>("BoxCollider2D")
            .Field("size", &BoxCollider2D::size)
            .Field("offset", &BoxCollider2D::offset)
            .Field("isTrigger", &BoxCollider2D::isTrigger);
        return true;
    }();
    (void)once;
    (void)kRegistered;
}

}  // namespace resident::host
