/*
 * Turns the living particles into a GPU buffer and draws them with one procedural call that needs
 * no vertex attributes. Record converts each particle to world space in staging_, uploads it when
 * the frame or the system's revision has changed, and binds the buffer through block_. The
 * built-in shader then expands each entry into a camera-facing quad. The default material is
 * shared through an engine service.
 */
#include "host/graphics/ParticleSystemRenderer.h"

#include <algorithm>
#include <span>

#include "host/graphics/CommandList.h"
#include "host/graphics/GpuBuffer.h"
#include "host/graphics/Material.h"
#include "host/graphics/ParticleSystem.h"
#include "host/graphics/Shader.h"
#include "host/graphics/Texture2D.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace resident::host {
namespace {
// Six vertices make one quad, so vertex 13 is corner 1 of particle 2. The rows of the view
// matrix's rotation are the camera's right and up axes in world space, which turns the quad
// towards the camera. The Particle struct must match GpuParticle: two vec4, 32 bytes, with the
// size in centre.w.
constexpr const char* kSource = R"(#pragma blend alpha
#pragma zwrite off
uniform mat4 host_MatrixV;
uniform mat4 host_MatrixVP;
uniform sampler2D _MainTex;
struct Particle { vec4 centre; vec4 colour; };
layout(std430) readonly buffer _Particles { Particle particles[]; };
#ifdef VERTEX
out vec4 vColour;
out vec2 vUv;
const vec2 corners[6] = vec2[](vec2(-0.5, -0.5), vec2(-0.5, 0.5), vec2(0.5, -0.5),
                               vec2(-0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, -0.5));
void main() {
    Particle p = particles[gl_VertexID / 6];
    vec2 c = corners[gl_VertexID % 6];
    vec3 right = vec3(host_MatrixV[0][0], host_MatrixV[1][0], host_MatrixV[2][0]);
    vec3 up = vec3(host_MatrixV[0][1], host_MatrixV[1][1], host_MatrixV[2][1]);
    vec3 world = p.centre.xyz + (right * c.x + up * c.y) * p.centre.w;
    vUv = c + 0.5;
    vColour = p.colour;
    gl_Position = host_MatrixVP * vec4(world, 1.0);
}
#endif
#ifdef FRAGMENT
in vec4 vColour;
in vec2 vUv;
out vec4 colour;
void main() { colour = texture(_MainTex, vUv) * vColour; }
#endif
)";

// Runs during static initialisation, so the name is registered before an engine builds
// ParticleResources and looks it up.
const bool kRegistered = [] {
    Shader::RegisterBuiltIn(ParticleSystemRenderer::kShaderName, kSource);
    return true;
}();

struct ParticleResources final : EngineService {
    explicit ParticleResources(Engine&)
        : material(Shader::Find(ParticleSystemRenderer::kShaderName), "Particles-Default") {}
    Material material;
};
}  // namespace

ParticleSystemRenderer::ParticleSystemRenderer() = default;
ParticleSystemRenderer::~ParticleSystemRenderer() = default;

const ParticleSystem* ParticleSystemRenderer::system() const {
    // Looked up on first use and repeated while the reference is empty, so a system added after
    // the renderer is still found.
    if (!system_) system_ = GetComponent<ParticleSystem>();
    return system_.get();
}

const Material* ParticleSystemRenderer::drawMaterial() const {
    return material ? material : &Engine::Current().Service<ParticleResources>().material;
}

bool ParticleSystemRenderer::HasDraws() const {
    const ParticleSystem* s = system();
    return s && s->particleCount() > 0;
}

void ParticleSystemRenderer::Upload(const ParticleSystem& system) {
    // WorldPositionOf already scales local positions, but sizes need it here. Only the x scale
    // counts, as a quad has a single size; abs keeps a mirrored object's sizes from turning
    // negative.
    const float scale = std::abs(transform().lossyScale().x);
    staging_.clear();
    for (const auto& p : system.particles()) {
        Vec3 at = system.WorldPositionOf(p);
        Color c = system.ColorOf(p);
        float size = system.SizeOf(p) * (system.simulationSpace == ParticleSimulationSpace::Local ? scale : 1.0f);
        staging_.push_back({at.x, at.y, at.z, size, c.r, c.g, c.b, c.a});
    }
    const int count = static_cast<int>(staging_.size());
    // Sized for maxParticles at once, so a growing system does not reallocate each frame: 40
    // particles with a cap of 1000 get 1000 slots. The buffer never shrinks, hence the separate
    // uploadedCount_.
    if (!buffer_ || buffer_->count() < count) {
        int capacity = std::max({count, system.maxParticles, 16});
        buffer_ = std::make_unique<GpuBuffer>(capacity, static_cast<int>(sizeof(GpuParticle)));
    }
    buffer_->SetData(std::span<const GpuParticle>(staging_));
    uploadedCount_ = count;
}

void ParticleSystemRenderer::Record(CommandList& list, const Camera&, const Material* overrideMaterial) {
    const ParticleSystem* s = system();
    if (!s || s->particleCount() == 0) return;
    // Several cameras in one frame draw the same particles; the object may move between frames.
    if (uploadedFrame_ != Time::frameCount() || uploadedRevision_ != s->revision()) {
        Upload(*s);
        uploadedFrame_ = Time::frameCount();
        uploadedRevision_ = s->revision();
    }
    const Material& m = overrideMaterial ? *overrideMaterial : *drawMaterial();
    const Texture* texture = m.properties().GetTexture("_MainTex");
    // The draw's block wins over the material, so the material's texture is passed on here, with
    // white as the fallback that leaves the particle colour unchanged.
    block_.SetTexture("_MainTex", texture ? texture : Texture2D::white());
    // Set on each record because Upload may have replaced the buffer.
    block_.SetBuffer("_Particles", buffer_.get());
    // The centres are already in world space, so the object matrix is the identity.
    list.DrawProcedural(Matrix4::identity(), m, 0, MeshTopology::Triangles, 6 * uploadedCount_, 1, &block_);
}

}  // namespace resident::host
