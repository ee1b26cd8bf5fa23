/*
 * Steps particle systems through simulated time and checks how many particles live, where they are
 * and how they look. A system is built on an inactive object, given its fields and then activated,
 * so that it starts with the test's values. Emission is tested through the particle count; motion
 * and drawing are tested with playOnAwake off and one particle from Emit. The last fixture renders
 * a frame and reads pixels back.
 */
#include <gtest/gtest.h>

#include "host/graphics/ParticleSystem.h"
#include "host/graphics/ParticleSystemRenderer.h"
#include "support/RenderFixture.h"

namespace resident::host {
namespace {

class ParticleSystemTest : public test::EngineFixture {
protected:
    // Returns the system on a still inactive object, so the caller must activate it once its
    // fields are set. The ten-second lifetime outlasts the bursts and cycles tested below, so
    // counts there change through emission and the cap alone.
    ParticleSystem* MakeSystem() {
        auto* go = SceneObject::Create("Effect");
        go->SetActive(false);  // fields first, as a template would set them
        auto* system = go->AddComponent<ParticleSystem>();
        system->startLifetime = 10;
        return system;
    }
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndDropsParticlesAtTheEndOfTheirLife) {
    ParticleSystem* system = MakeSystem();
    system->startLifetime = 0.5f;
    system->sceneObject().SetActive(true);
    Step(5, 0.1);
    EXPECT_EQ(system->particleCount(), 5);
    // By now 15 have been emitted in 1.5 seconds, and the ten older than half a second are gone.
    Step(10, 0.1);
    // Ten a second, half a second each.
    EXPECT_EQ(system->particleCount(), 5);
}

TEST_F(ParticleSystemTest, BurstsFireOncePerCycleAndTheCapHolds) {
    ParticleSystem* system = MakeSystem();
    system->rateOverTime = 0;
    system->duration = 1;
    system->bursts = {{0, 20}, {0.5f, 5}};
    system->maxParticles = 40;
    system->sceneObject().SetActive(true);
    // The clock stands at 0.1, past the burst at 0; five more steps bring it to 0.6, past the
    // burst at 0.5.
    Step(1, 0.1);
    EXPECT_EQ(system->particleCount(), 20);
    Step(5, 0.1);
    EXPECT_EQ(system->particleCount(), 25);
    Step(5, 0.1);  // the next cycle's first burst reaches the cap
    EXPECT_EQ(system->particleCount(), 40);
}

// A hitch of seconds over a cycle far shorter than a float step at that time, and a rate past any integer:
// the step ends, the cap holds, and the next cycle starts where the step left it.
TEST_F(ParticleSystemTest, ALongFrameOverATinyCycleEndsAndARateBeyondTheCapFillsItOnly) {
    ParticleSystem* system = MakeSystem();
    system->duration = 1e-7f;
    system->rateOverTime = 1e12f;
    system->maxParticles = 50;
    system->sceneObject().SetActive(true);
    // One call covers 1e8 cycles and asks for 1e13 particles, so neither cycles nor particles can
    // be worked through one at a time.
    system->Simulate(10);
    EXPECT_EQ(system->particleCount(), 50);
    EXPECT_LT(system->time(), 1e-7f);

    system->Clear();
    system->duration = 1;
    system->rateOverTime = 0;
    system->bursts = {{0.5f, 3}};
    // Bursts fall at 0.5, 1.5, 2.5 and 3.5, which makes 12; the one at 4.5 is not reached. What
    // was left of the tiny cycle is below 1e-7 and disappears in the tolerance on time().
    system->Simulate(4.25f);  // four cycles and a quarter: the burst of three in each cycle
    EXPECT_EQ(system->particleCount(), 12);
    EXPECT_NEAR(system->time(), 0.25f, 1e-5f);
}

TEST_F(ParticleSystemTest, AOneShotSystemStopsEmittingAfterItsDurationAndStopsPlayingWhenEmpty) {
    ParticleSystem* system = MakeSystem();
    system->looping = false;
    system->duration = 0.5f;
    system->startLifetime = 0.25f;
    system->sceneObject().SetActive(true);
    Step(5, 0.1);
    EXPECT_FALSE(system->isEmitting());
    // Emission has ended at 0.5, but the youngest particles have not yet lived their quarter
    // second, and they keep the system playing.
    EXPECT_TRUE(system->isPlaying());
    Step(5, 0.1);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->isPlaying());
}

TEST_F(ParticleSystemTest, ParticlesMoveWithTheirVelocityAndChangeSizeAndColourOverTheirLife) {
    ParticleSystem* system = MakeSystem();
    system->playOnAwake = false;
    system->startSpeed = 2;
    // A cone of zero width leaves no scatter, so the start speed goes wholly into y.
    system->coneAngle = 0;
    system->startSize = 3;
    system->velocityOverLifetime = {1, 0, 0};
    system->sizeOverLifetime = Curve::Linear(0, 1, 1, 0);
    system->colorOverLifetime = Gradient{{{0, {1, 1, 1, 1}}, {1, {1, 0, 0, 0}}}};
    system->sceneObject().SetActive(true);
    system->Emit(1);
    Step(50, 0.1);  // half of its ten-second life
    ASSERT_EQ(system->particleCount(), 1);
    const auto& p = system->particles().front();
    // After five seconds x is 1 * 5 from the velocity over lifetime and y is 2 * 5 from the start
    // speed. Curve and gradient are read at 5 / 10 = 0.5 of the life, giving a size of 3 * 0.5 and
    // half of the green and alpha.
    EXPECT_NEAR(p.position.x, 5, 1e-4);
    EXPECT_NEAR(p.position.y, 10, 1e-4);
    EXPECT_NEAR(system->SizeOf(p), 1.5f, 1e-5);
    EXPECT_NEAR(system->ColorOf(p).g, 0.5f, 1e-5);
    EXPECT_NEAR(system->ColorOf(p).a, 0.5f, 1e-5);
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheirObjectAndWorldParticlesStayBehind) {
    ParticleSystem* local = MakeSystem();
    ParticleSystem* world = MakeSystem();
    for (ParticleSystem* s : {local, world}) {
        s->playOnAwake = false;
        s->startSpeed = 0;
        s->sceneObject().SetActive(true);
    }
    // Set before Emit, so the particle is born in world space.
    world->simulationSpace = ParticleSimulationSpace::World;
    local->Emit(1);
    world->Emit(1);
    local->transform().setPosition({3, 0, 0});
    world->transform().setPosition({3, 0, 0});
    // No step runs between the move and these checks: the local particle's world position follows
    // the transform at once, while the other stays where it was emitted.
    EXPECT_NEAR(local->WorldPositionOf(local->particles().front()).x, 3, 1e-5);
    EXPECT_NEAR(world->WorldPositionOf(world->particles().front()).x, 0, 1e-5);
}

class ParticleRenderingTest : public test::RenderFixture {};

TEST_F(ParticleRenderingTest, ParticlesDrawAsCameraFacingQuadsScaledWithTheirObject) {
    auto* go = SceneObject::Create("Effect");
    go->SetActive(false);
    auto* system = go->AddComponent<ParticleSystem>();
    system->playOnAwake = false;
    system->startSpeed = 0;
    system->startSize = 1;
    system->startColor = {0, 1, 0, 1};
    go->AddComponent<ParticleSystemRenderer>();
    go->SetActive(true);
    system->Emit(1);
    Step();
    EXPECT_EQ(AtWorld(0, 0).g, 255);
    // A quad of size 1 reaches 0.5 from its centre, so 0.8 is outside; at scale 2 it reaches 1 and
    // covers that point.
    EXPECT_EQ(AtWorld(0.8f, 0).g, 0);
    go->transform().setLocalScale({2, 2, 2});
    Step();
    EXPECT_EQ(AtWorld(0.8f, 0).g, 255);
}

}  // namespace
}  // namespace resident::host
