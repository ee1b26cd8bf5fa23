// The audio package end to end on SDL's disk driver: controllers register
// their items, plays come out of the device at the moment they were made,
// and the music changes with a fade. What the device wrote is read back.
#include <gtest/gtest.h>

#include "host/audio/AudioController.h"
#include "host/audio/AudioItem.h"
#include "host/audio/AudioObject.h"
#include "host/audio/AudioOutput.h"
#include "host/scene/SceneObject.h"
#include "support/AudioSamples.h"
#include "support/EngineFixture.h"

namespace resident::host {

namespace {

constexpr double kFrame = 1.0 / 60;

// Builds a mono clip in memory with an amplitude of 0.5, which is the level the tests expect to
// measure when nothing scales the sound.
AudioBufferPtr Clip(double hertz, double seconds) {
    auto tone = test::Tone(hertz, seconds, 48000, 1, 0.5f);
    auto buffer = std::make_shared<AudioBuffer>();
    buffer->channels = 1;
    buffer->frequency = 48000;
    buffer->samples = std::move(tone.data);
    return buffer;
}

class AudioPackageTest : public test::EngineFixture {
protected:
    // Each test writes to a file in its own temporary folder. The output is opened before a
    // controller exists, so the recording starts with the test.
    AudioPackageTest() {
        AudioOutputSettings settings;
        settings.driver = "disk";
        settings.diskFile = disk_.path() / "out.raw";
        EXPECT_TRUE(AudioOutput::Current().Open(settings));
    }

    struct ItemSpec {
        const char* identifier;
        double hertz;
        double seconds;
        const char* category = "SFX";
        bool loop = false;
    };
    // A controller like an audio bundle's, its items given their clips by code.
    AudioController* Controller(std::initializer_list<ItemSpec> items, float musicFade = 1) {
        SceneObject* root = SceneObject::Create("Bundle");
        // The root stays inactive while it is built, so the items, their clips and the fade time
        // are all in place when the controller becomes active.
        root->SetActive(false);
        for (const auto& spec : items) {
            auto* child = SceneObject::Create(spec.identifier, &root->transform());
            auto* item = child->AddComponent<AudioItem>();
            item->category = spec.category;
            item->loop = spec.loop;
            item->SetBuffers({Clip(spec.hertz, spec.seconds)});
        }
        auto* controller = root->AddComponent<AudioController>();
        controller->musicFade = musicFade;
        root->SetActive(true);
        return controller;
    }

    // Steps to `seconds` of real time.
    void StepTo(double seconds) {
        while (engine().time().realtime + 1e-9 < seconds) Step(1, kFrame);
    }

    // Closing the output first completes the file before it is read. Nothing can be recorded
    // afterwards, so a test calls this once, after its last step.
    test::Samples Heard() {
        AudioOutput::Current().Close();
        return test::ReadStereo(disk_.path() / "out.raw");
    }

    test::TempDir disk_;
};

}  // namespace

TEST_F(AudioPackageTest, APlayIsHeardWhenItWasMadeAndEndsOnItsOwn) {
    Controller({{"Hit", 1000, 0.3}});
    StepTo(0.5);
    AudioObject* hit = AudioController::Play("hit");  // identifiers ignore case
    ASSERT_NE(hit, nullptr);
    // The reference turns false when the object is destroyed, so it can be tested after the sound
    // ends, when the raw pointer must no longer be used.
    Ref<AudioObject> alive(hit);
    EXPECT_EQ(hit->itemName(), "Hit");
    Step();
    EXPECT_TRUE(AudioController::IsPlaying("HIT"));
    StepTo(1.5);
    EXPECT_FALSE(AudioController::IsPlaying("Hit"));
    EXPECT_FALSE(alive) << "a finished sound removes itself";

    const auto out = Heard();
    // The sound runs from 0.5 to 0.8 seconds. The windows stop 0.01 seconds short of those edges,
    // so a small shift in timing does not disturb the levels.
    EXPECT_LT(test::Rms(out, 0.0, 0.49), 1e-6);
    EXPECT_NEAR(test::ToneLevel(out, 1000, 0.51, 0.79), 0.5, 0.01);
    EXPECT_LT(test::Rms(out, 0.81, 1.5), 1e-6);
}

TEST_F(AudioPackageTest, MutedSoundIsSilentAndCategoriesScale) {
    // Each item has its own frequency, so its level can be picked out of the single mixed
    // recording. The clips last 2 seconds, longer than the test, so silence comes from the
    // switches and not from a clip ending.
    Controller({{"Ui", 700, 2, "UI"}, {"Fx", 1300, 2, "SFX"}, {"Theme", 400, 2, "Music", true}});
    AudioController::SetCategoryVolume("UI", 0.5f);
    AudioController::Play("Ui");
    AudioController::Play("Fx");
    AudioController::PlayMusic("Theme");
    StepTo(0.5);
    // Three phases of half a second follow one another: everything plays, then sound is muted,
    // then sound is back and music is disabled.
    AudioController::MuteSound(true);
    StepTo(1.0);
    AudioController::MuteSound(false);
    AudioController::EnableMusic(false);
    StepTo(1.5);

    const auto out = Heard();
    // The clip's 0.5 times the category volume of 0.5 gives 0.25.
    EXPECT_NEAR(test::ToneLevel(out, 700, 0.05, 0.45), 0.25, 0.01);
    EXPECT_NEAR(test::ToneLevel(out, 1300, 0.05, 0.45), 0.5, 0.01);
    EXPECT_NEAR(test::ToneLevel(out, 400, 0.05, 0.45), 0.5, 0.01);
    EXPECT_LT(test::ToneLevel(out, 1300, 0.55, 0.95), 1e-3) << "muted";
    EXPECT_NEAR(test::ToneLevel(out, 400, 0.55, 0.95), 0.5, 0.01) << "muting sound leaves the music";
    EXPECT_NEAR(test::ToneLevel(out, 1300, 1.05, 1.45), 0.5, 0.01);
    EXPECT_LT(test::ToneLevel(out, 400, 1.05, 1.45), 1e-3) << "music disabled";
}

TEST_F(AudioPackageTest, ANewMusicFadesTheOldOneOut) {
    // Both clips last 10 seconds, so within the 3 seconds of the test a falling level can come
    // from the fade alone.
    Controller({{"A", 500, 10, "Music", true}, {"B", 1200, 10, "Music", true}}, 1.0f);
    AudioController::PlayMusic("A");
    StepTo(1.0);
    AudioObject* a = AudioController::GetCurrentMusic();
    ASSERT_NE(a, nullptr);
    AudioObject* b = AudioController::PlayMusic("B");
    EXPECT_EQ(AudioController::GetCurrentMusic(), b);
    // The old object still exists here because its fade has just begun, but it already reports
    // that it is not playing.
    EXPECT_FALSE(a->IsPlaying()) << "on its way out";
    StepTo(3.0);

    const auto out = Heard();
    EXPECT_NEAR(test::ToneLevel(out, 500, 0.5, 0.95), 0.5, 0.01);
    // The fade runs from 1.0 to 2.0 seconds. Comparing a window near its start with one near its
    // end shows the direction without fixing the shape of the curve, and the windows from 2.1 on
    // show the finished state.
    const double early = test::ToneLevel(out, 500, 1.0, 1.2);
    const double late = test::ToneLevel(out, 500, 1.7, 1.9);
    EXPECT_GT(early, late) << "A falls";
    EXPECT_GT(late, 0.01) << "A does not stop at once";
    EXPECT_LT(test::ToneLevel(out, 500, 2.1, 2.9), 1e-3);
    EXPECT_LT(test::ToneLevel(out, 1200, 1.0, 1.2), test::ToneLevel(out, 1200, 1.7, 1.9)) << "B rises";
    EXPECT_NEAR(test::ToneLevel(out, 1200, 2.1, 2.9), 0.5, 0.01);
}

TEST_F(AudioPackageTest, ADestroyedControllerWithdrawsItsItems) {
    AudioController* controller = Controller({{"Gone", 900, 1}});
    EXPECT_TRUE(AudioController::DoesInstanceExist());
    // A frame is stepped before the checks, so the test does not claim that the items are
    // withdrawn at the moment of the call.
    Object::Destroy(&controller->sceneObject());
    Step();
    EXPECT_FALSE(AudioController::DoesInstanceExist());
    // Playing an identifier that is not registered returns null and does not throw.
    EXPECT_EQ(AudioController::Play("Gone"), nullptr);
}

}  // namespace resident::host
