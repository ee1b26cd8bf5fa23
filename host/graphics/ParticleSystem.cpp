/*
 * Simulates particles on the CPU. Each Simulate step first ages, moves and removes the living
 * ones, then emits for the stretch of cycle time it covered, so a new particle is first moved in
 * the next step. RunEmission turns a time span into a count and passes it to Emit, which stops at
 * maxParticles. Changes raise revision_, by which a reader can tell that its copy is stale.
 */
#include "host/graphics/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/scene/Transform.h"
#include "host/time/Time.h"

namespace resident::host {

void ParticleSystem::Awake() {
    random_.seed(randomSeed + 1);  // minstd refuses a zero seed
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    // Play after Stop while particles still live resumes the cycle where it stood; only a start
    // from rest resets the clock and the carry.
    if (!playing_) {
        time_ = 0;
        emitCarry_ = 0;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Stop() {
    emitting_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    ++revision_;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) EmitOne();
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0) return;
    ++revision_;
    for (auto& p : particles_) {
        p.age += seconds;
        p.position += (p.velocity + velocityOverLifetime) * seconds;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    // Stop leaves playing_ set, and it drops here once the last particle has died.
    if (!isEmitting()) {
        if (particles_.empty()) playing_ = false;
        return;
    }
    float from = time_, to = time_ + seconds;
    if (!looping && to >= duration) {
        RunEmission(from, duration);
        time_ = duration;
        emitting_ = false;
        return;
    }
    // With duration 2, time_ 1.5 and a step of 5, this emits for 1.5 to 2, then two whole cycles,
    // then 0 to 0.5: 5 seconds in all.
    if (looping && duration > 0 && to >= duration) {
        RunEmission(from, duration);
        to -= duration;
        // A long frame over a short cycle: subtracting cycle by cycle can stop moving a float and never end.
        // The whole cycles inside the step emit once each, no more of them than the cap could show.
        const float whole = std::floor(to / duration);
        const auto cycles = static_cast<int>(std::min(whole, static_cast<float>(std::max(maxParticles, 0) + 1)));
        for (int i = 0; i < cycles; ++i) RunEmission(0, duration);
        to = std::fmod(to, duration);
        from = 0;
    }
    RunEmission(from, to);
    time_ = to;
}

void ParticleSystem::RunEmission(float from, float to) {
    // The carry keeps fractions between steps: at rate 10 and steps of 0.25, the first adds 2.5,
    // emits 2 and keeps 0.5; the second reaches 3 and emits 3.
    emitCarry_ += rateOverTime * (to - from);
    // Frame times are sums of floats: a particle due now must not slip a frame.
    const float due = std::floor(emitCarry_ + 1e-4f);
    emitCarry_ -= due;
    // What the cap has no room for is dropped, however high the rate.
    const float room = static_cast<float>(std::max(maxParticles - particleCount(), 0));
    Emit(static_cast<int>(std::clamp(due, 0.0f, room)));
    // The span includes its start but not its end, so a burst on the border of two steps fires
    // once, in the later one.
    for (const auto& burst : bursts)
        if (burst.time >= from && burst.time < to) Emit(burst.count);
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    p.velocity = RandomDirection() * startSpeed;
    // Keeps the division by lifetime in SizeOf and ColorOf finite when startLifetime is zero or
    // negative.
    p.lifetime = std::max(startLifetime, 1e-4f);
    p.startSize = startSize;
    p.startColor = startColor;
    // World particles take the object's position and orientation at birth and do not follow it
    // afterwards.
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().position();
        p.velocity = transform().TransformDirection(p.velocity);
    }
    particles_.push_back(p);
    ++revision_;
}

Vec3 ParticleSystem::RandomDirection() {
    Vec3 axis = emitDirection.normalized();
    if (axis == Vec3::zero()) axis = Vec3::up();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
    // Uniform over the cap of the cone.
    float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * kRadians);
    // Equal areas of a sphere's cap span equal ranges of the cosine, so the cosine is drawn
    // evenly, not the angle. A coneAngle of 0 gives the axis itself, 90 a hemisphere, 180 the full
    // sphere.
    float cosTheta = 1 - unit(random_) * (1 - cosMax);
    float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    float phi = unit(random_) * 2 * std::numbers::pi_v<float>;
    // The cross product with a nearly parallel vector vanishes, so a steep axis takes another
    // helper.
    Vec3 helper = std::abs(axis.y) < 0.99f ? Vec3::up() : Vec3::right();
    Vec3 u = Vec3::Cross(helper, axis).normalized();
    Vec3 v = Vec3::Cross(axis, u);
    return axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return p.startSize * sizeOverLifetime.Evaluate(p.age / p.lifetime);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color over = colorOverLifetime.Evaluate(p.age / p.lifetime);
    return {p.startColor.r * over.r, p.startColor.g * over.g, p.startColor.b * over.b, p.startColor.a * over.a};
}

Vec3 ParticleSystem::WorldPositionOf(const Particle& p) const {
    return simulationSpace == ParticleSimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

}  // namespace resident::host
