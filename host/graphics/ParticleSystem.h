#pragma once

#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "host/math/Color.h"
#include "host/math/Curve.h"
#include "host/math/Vector.h"
#include "host/object/RecordField.h"
#include "host/scene/Component.h"

namespace resident::host {

enum class ParticleSimulationSpace { Local, World };

// A number of particles emitted at once, `time` seconds into each cycle.
struct ParticleBurst {
    float time = 0;
    int count = 0;
    static auto RecordFields();
};

// A small particle system: particles are emitted at a rate and in bursts
// within a cone around a direction, live for their lifetime, move with their
// start velocity plus a constant velocity, and scale and tint by curves over
// their normalised age. A ParticleSystemRenderer on the same object draws them.
// Simulated in Update with game time; the random sequence is fixed by the seed.
class ParticleSystem final : public Component {
public:
    struct Particle {
        Vec3 position;  // in the system's space (local or world)
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float startSize = 1;
        Color startColor;
    };

    // Main.
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    std::uint32_t randomSeed = 0;
    // Emission.
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    // Shape: a cone of this half angle (degrees) around the direction, in the system's space.
    Vec3 emitDirection{0, 1, 0};
    float coneAngle = 25;
    // Over lifetime (normalised age 0..1).
    Vec3 velocityOverLifetime;
    Curve sizeOverLifetime = Curve::Constant(1);
    Gradient colorOverLifetime = Gradient::Constant(Color::white());

    void Play();
    // Stops emitting; living particles finish their lives.
    void Stop();
    void Clear();
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances the simulation by `seconds` as a frame would.
    void Simulate(float seconds);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current cycle.
    float time() const { return time_; }
    // Moves on whenever the particles change.
    std::uint64_t revision() const { return revision_; }
    // A particle's size and colour now, its position in world space.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;
    Vec3 WorldPositionOf(const Particle& p) const;

protected:
    void Awake() override;
    void Update() override;

private:
    void EmitOne();
    void RunEmission(float from, float to);
    Vec3 RandomDirection();

    std::vector<Particle> particles_;
    std::minstd_rand random_;
    float time_ = 0;
    float emitCarry_ = 0;
    std::uint64_t revision_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
};

inline auto ParticleBurst::RecordFields() {
    return std::make_tuple(RecordField{"time", &ParticleBurst::time}, RecordField{"count", &ParticleBurst::count});
}

}  // namespace resident::host
