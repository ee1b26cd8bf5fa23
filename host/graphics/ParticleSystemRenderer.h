#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Renderer.h"

namespace resident::host {

class GpuBuffer;
class ParticleSystem;

// Draws the particles of the ParticleSystem on the same object as quads
// facing the camera, in one procedural draw. The particles' positions and
// sizes follow the object's world scale. Without a material of its own it
// uses the default particle material ("Particles/Default": alpha blended,
// _MainTex tinted by each particle's colour).
class ParticleSystemRenderer final : public Renderer {
public:
    static constexpr const char* kShaderName = "Particles/Default";

    ParticleSystemRenderer();
    ~ParticleSystemRenderer() override;

    const Material* drawMaterial() const override;
    bool HasDraws() const override;
    void Record(CommandList& list, const Camera& camera, const Material* overrideMaterial) override;

    // What one particle becomes on the GPU (std430).
    struct GpuParticle {
        float x, y, z, size;
        float r, g, b, a;
    };

private:
    const ParticleSystem* system() const;
    void Upload(const ParticleSystem& system);

    mutable Ref<ParticleSystem> system_;
    std::vector<GpuParticle> staging_;
    std::unique_ptr<GpuBuffer> buffer_;
    PropertyBlock block_;
    int uploadedFrame_ = -1;
    std::uint64_t uploadedRevision_ = 0;
    int uploadedCount_ = 0;
};

}  // namespace resident::host
