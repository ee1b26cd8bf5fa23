// The audio manager over packed audio bundles, heard through SDL's disk
// driver: what was played is read back from the device's file and measured
// in the window where it should sound.
#include <gtest/gtest.h>

#include "host/audio/AudioController.h"
#include "host/audio/AudioObject.h"
#include "host/audio/AudioOutput.h"
#include "resources/AudioMgr.h"
#include "resources/AudioObjectExtension.h"
#include "resources/PackedContent.h"
#include "support/AudioSamples.h"

namespace resident::resources_test {

namespace {

namespace fs = std::filesystem;
using host::test::Tone;

// Each step advances the engine's clock by this much, so a wait in seconds becomes a fixed number
// of frames: 0.5 s is 30.
constexpr double kFrame = 1.0 / 60;

// The arguments are pasted into the JSON without escaping, so they must not contain quotes or
// backslashes.
std::string Item(const std::string& id, const std::string& clip, const std::string& category, bool loop = false) {
    return R"({"name": ")" + id + R"(", "components": [{"type": "AudioItem", "fields": {"clips": [")" + clip +
           R"("], "category": ")" + category + R"(", "loop": )" + (loop ? "true" : "false") + "}}]}";
}

std::string Bundle(const std::string& name, const std::vector<std::string>& items) {
    std::string children;
    for (const auto& item : items) children += (children.empty() ? "" : ", ") + item;
    // The fade of 1 gives the music tests their windows: a replaced track should still sound after
    // 0.6 s and be gone after 1.1 s.
    return R"({"name": ")" + name + R"(", "components": [{"type": "AudioController", "fields": {"musicFade": 1}}],
              "children": [)" +
           children + "]}";
}

void WriteContent(const fs::path& source) {
    const auto clip = [&](const std::string& path, const host::test::Samples& s, bool ogg) {
        host::test::WriteFile(source / path, ogg ? host::test::OggBytes(s) : host::test::WavBytes(s));
    };
    clip("Assets/zPak/Audio/click.wav", Tone(1500, 0.3), false);
    clip("Assets/zPak/Audio/hit.ogg", Tone(1000, 0.4), true);
    clip("Assets/zPak/Audio/zap.wav", Tone(2000, 0.4), false);
    PackedContent::Write(source / "Assets/zPak/Audio/AudioBase.prefab",
                         Bundle("AudioBase", {Item("Click", "Assets/zPak/Audio/click.wav", "UI")}));
    PackedContent::Write(source / "Assets/zPak/Audio/Battle.prefab",
                         Bundle("Battle", {Item("Hit", "Assets/zPak/Audio/hit.ogg", "SFX"),
                                           Item("Zap", "Assets/zPak/Audio/zap.wav", "SFX")}));
    // Each track gets a folder and a prefab of its own, so tracks load separately and a test can
    // tell that one was never loaded. They loop, because the tests may listen for longer than the
    // four seconds of a clip.
    const std::pair<const char*, double> music[] = {{"A", 300}, {"B", 500}, {"C", 700}};
    for (const auto& [name, hertz] : music) {
        const std::string dir = std::string("Assets/zPak/Music/") + name;
        clip(dir + "/theme" + name + ".ogg", Tone(hertz, 4), true);
        PackedContent::Write(
            source / (dir + "/Music" + name + ".prefab"),
            Bundle(std::string("Music") + name, {Item(name, dir + "/theme" + name + ".ogg", "Music", true)}));
    }
    clip("Assets/zPak/Slow/late.wav", Tone(1200, 0.4), false);
    PackedContent::Write(source / "Assets/zPak/Slow/Slow.prefab",
                         Bundle("Slow", {Item("Late", "Assets/zPak/Slow/late.wav", "SFX")}));
}

class AudioMgrTest : public PackedContent {
protected:
    // The disk output is opened and the component type registered here, before SetUp adds an
    // AudioMgr to the holder. The file path relies on disk_, which is already constructed when
    // this body runs.
    AudioMgrTest() : PackedContent(WriteContent, true) {
        host::AudioOutputSettings settings;
        settings.driver = "disk";
        settings.diskFile = disk_.path() / "out.raw";
        EXPECT_TRUE(host::AudioOutput::Current().Open(settings));
        AudioMgr::RegisterType();
    }

    // Keeps the slow bundle back, so that it is fetched from the server during a test, where the
    // transfer can be paused.
    std::set<std::string> Deferred() const override { return {"zpak_slow"}; }

    void SetUp() override {
        PackedContent::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, and holder_ may
        // then be unusable.
        if (HasFatalFailure()) return;
        audio_ = holder_->AddComponent<AudioMgr>();
        GameMgr::AudioMgr = audio_;
        audio_->Initial();
        // Initialisation takes frames to finish; a test that played a sound earlier would race it.
        RunUntil([&] { return audio_->Initialed; });
    }

    void RunUntil(const std::function<bool()>& done) {
        // Gives up after the limit of 10. The assertion ends only this helper, so the calling test
        // carries on with its next line after a failure.
        ASSERT_TRUE(host::test::RunFramesUntil([&] { Step(1, kFrame); }, done, 10));
    }

    // Plays an effect and returns the real time at which its sound began, or -1.
    double PlayAndTime(const std::string& id, host::SceneObject* bind = nullptr) {
        double started = -1;
        // The callback runs inside a step, when the clock already shows the end of that frame.
        // Subtracting one frame gives its beginning, the time to look for in the recording.
        audio_->Play(bind, id, [&](host::AudioObject*) { started = engine().time().realtime - kFrame; });
        // 120 frames are two seconds; a sound that has not started by then leaves the result at
        // -1.
        for (int i = 0; i < 120 && started < 0; ++i) Step(1, kFrame);
        return started;
    }

    void StepFor(double seconds) {
        // The small allowance stops rounding in the summed frame times from adding one frame too
        // many.
        const double until = engine().time().realtime + seconds - 1e-9;
        while (engine().time().realtime < until) Step(1, kFrame);
    }

    host::test::Samples Heard() {
        // Closing the device completes the file before it is read. Sound played afterwards is not
        // recorded, so call this once, after the last sound to be measured.
        host::AudioOutput::Current().Close();
        return host::test::ReadStereo(disk_.path() / "out.raw");
    }

    host::test::TempDir disk_;
    AudioMgr* audio_ = nullptr;
};

}  // namespace

TEST_F(AudioMgrTest, APlayedEffectIsHeardAndAMutedOneIsNot) {
    int loaded = 0;
    int before = 0;
    // The handler must be in place before the first play, because that play is what loads the
    // bundle and sends the notification.
    nc_->Add(host::Owner::Plain(this), "LoadAudioController", [&](Notify& n) {
        ++loaded;
        EXPECT_TRUE(n.data->Get<host::Ref<host::Object>>("controller").value_or(nullptr).alive());
    });
    const double hit = PlayAndTime("Hit");
    ASSERT_GE(hit, 0);
    EXPECT_EQ(loaded, 1) << "the Battle bundle loaded for the first time";
    // Added only after Hit has begun, so the count of one belongs to Zap alone.
    nc_->Add(host::Owner::Plain(this), "BeforePlayAudio", [&] { ++before; });
    StepFor(0.5);
    audio_->MuteSound(true);
    const double zap = PlayAndTime("Zap");
    ASSERT_GE(zap, 0) << "a muted sound still plays, silently";
    EXPECT_EQ(before, 1);
    EXPECT_FLOAT_EQ(audio_->GetSFXSoundVolume(), 0.0f) << "muting zeroes the effect categories";
    StepFor(0.6);

    const auto out = Heard();
    // The window leaves out the clip's edges: Hit lasts 0.4 s and is measured from 0.02 to 0.35 s.
    // A level of 0.5 is a tone at full volume.
    EXPECT_NEAR(host::test::ToneLevel(out, 1000, hit + 0.02, hit + 0.35), 0.5, 0.05);
    EXPECT_LT(host::test::Rms(out, 0, hit - 0.01), 1e-6) << "nothing before it";
    EXPECT_LT(host::test::Rms(out, zap, zap + 0.4), 1e-6);
}

TEST_F(AudioMgrTest, CategoryVolumesScaleTheOutput) {
    audio_->SetSFXSoundVolume(0.5f);
    audio_->SetUISoundVolume(0.2f);
    EXPECT_FLOAT_EQ(audio_->GetSFXSoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio_->GetUISoundVolume(), 0.2f);
    const double hit = PlayAndTime("Hit");
    StepFor(0.5);
    const double click = PlayAndTime("Click");
    StepFor(0.5);
    // This replaces the category volumes instead of multiplying them: the second Click is heard at
    // 0.5, where a remaining UI volume of 0.2 would give 0.5 * 0.2 = 0.1.
    audio_->SetSoundVolume(1.0f);
    const double full = PlayAndTime("Click");
    StepFor(0.5);
    ASSERT_GE(full, 0);

    const auto out = Heard();
    // Full level times category volume: 0.5 * 0.5 = 0.25 for the effect, and 0.5 * 0.2 = 0.1 for
    // the click below.
    EXPECT_NEAR(host::test::ToneLevel(out, 1000, hit + 0.02, hit + 0.35), 0.25, 0.03);
    EXPECT_NEAR(host::test::ToneLevel(out, 1500, click + 0.02, click + 0.25), 0.1, 0.01);
    EXPECT_NEAR(host::test::ToneLevel(out, 1500, full + 0.02, full + 0.25), 0.5, 0.01);
}

TEST_F(AudioMgrTest, AMusicChangeFadesTheOldTrackOut) {
    audio_->PlayMusic("A");
    RunUntil([&] { return audio_->CurrentPlayingMusic == "A"; });
    StepFor(1.0);
    const double change = engine().time().realtime;
    audio_->PlayMusic("B");
    RunUntil([&] { return audio_->CurrentPlayingMusic == "B"; });
    // The fade is measured from the frame in which B became current, not from the request, since
    // B's bundle has to load in between.
    const double swapped = engine().time().realtime - kFrame;
    StepFor(2.0);
    EXPECT_EQ(audio_->_musicController->name(), "Binding-B");

    const auto out = Heard();
    EXPECT_NEAR(host::test::ToneLevel(out, 300, change - 0.5, change), 0.5, 0.05);
    // Two windows within the one second fade: the later one must be quieter, yet not silent. A
    // track cut off at once would fail the second check, and one that never faded the first.
    const double early = host::test::ToneLevel(out, 300, swapped, swapped + 0.2);
    const double late = host::test::ToneLevel(out, 300, swapped + 0.6, swapped + 0.8);
    EXPECT_GT(early, late + 0.1) << "A fades";
    EXPECT_GT(late, 0.02) << "A does not stop at once";
    EXPECT_LT(host::test::ToneLevel(out, 300, swapped + 1.1, swapped + 1.9), 1e-3);
    EXPECT_NEAR(host::test::ToneLevel(out, 500, swapped + 1.1, swapped + 1.9), 0.5, 0.05);
}

TEST_F(AudioMgrTest, OnlyTheLatestRequestDuringAChangePlaysAfterIt) {
    // No frame runs between the three requests, so A's change is still under way when B and C
    // arrive. There is one waiting slot, and C overwrites B in it.
    audio_->PlayMusic("A");
    audio_->PlayMusic("B");
    audio_->PlayMusic("C");
    EXPECT_EQ(audio_->NextMusicToPlay, "C");
    RunUntil([&] { return audio_->CurrentPlayingMusic == "C"; });
    StepFor(3.0);
    EXPECT_EQ(audio_->LoadedState.count("MusicB"), 0u) << "B was never loaded";
    EXPECT_TRUE(host::AudioController::IsPlaying("C"));
    EXPECT_FALSE(host::AudioController::IsPlaying("A"));
    const double end = engine().time().realtime;

    const auto out = Heard();
    EXPECT_NEAR(host::test::ToneLevel(out, 700, end - 1.0, end - 0.1), 0.5, 0.05);
    EXPECT_LT(host::test::ToneLevel(out, 300, end - 1.0, end - 0.1), 1e-3);
    // Covers the whole recording, so even a brief start of B would show.
    EXPECT_LT(host::test::ToneLevel(out, 500, 0, end), 1e-3);

    // Stopping fades the music and clears the lock; stopping again does nothing.
    audio_->StopMusic();
    RunUntil([&] { return !audio_->CurrentPlayingMusic; });
    EXPECT_EQ(audio_->GetCurrentMusic(), nullptr);
    audio_->StopMusic();
    Step();
    // A time still in the future would hold back the next music, so the second stop must not have
    // moved it forward.
    EXPECT_LE(audio_->NextMusicPlayTime, host::Time::realtimeSinceStartup());
}

TEST_F(AudioMgrTest, AnEffectWhoseBundleTakesTooLongIsDroppedAndTheNextPlaySounds) {
    // The limit equals what has already been sent, so not one more byte leaves the server until
    // Resume.
    server_->PauseAfterBytes(server_->bytesSent());
    bool played = false;
    audio_->Play(nullptr, "Late", [&](host::AudioObject*) { played = true; });
    // Longer than the manager is willing to wait for a bundle, so the request expires while the
    // transfer is stalled.
    StepFor(1.5);
    EXPECT_FALSE(played);
    server_->Resume();
    // The count comes first because operator[] would insert an empty entry for a bundle that is
    // not there yet.
    RunUntil([&] { return audio_->LoadedState.count("Slow") && audio_->LoadedState["Slow"]->Controller; });
    // A few more frames give a wrongly kept request the chance to play now that its bundle is
    // ready.
    StepFor(0.2);
    EXPECT_FALSE(played) << "the late sound was dropped";
    EXPECT_FALSE(host::AudioController::IsPlaying("Late"));
    const double late = PlayAndTime("Late");
    ASSERT_GE(late, 0);
    EXPECT_TRUE(host::AudioController::IsPlaying("Late"));
    StepFor(0.5);

    const auto out = Heard();
    EXPECT_LT(host::test::ToneLevel(out, 1200, 0, late - 0.05), 1e-3);
    EXPECT_NEAR(host::test::ToneLevel(out, 1200, late + 0.02, late + 0.35), 0.5, 0.05);
}

TEST_F(AudioMgrTest, ABundleUsedOnlyByADestroyedObjectUnloadsAboutThirtySecondsLater) {
    auto* enemy = host::SceneObject::Create("Enemy");
    ASSERT_GE(PlayAndTime("Hit", enemy), 0);
    // The state and its handle are copied out because they are examined after the map has dropped
    // its entry.
    auto state = audio_->LoadedState.at("Battle");
    crates::AssetHandlePtr handle = state->Ass;
    EXPECT_EQ(handle->refCount(), 2) << "the bundle instance and the enemy";
    // The clip lasts only 0.4 s, so after five seconds it is the living enemy, not the sound, that
    // keeps the bundle held.
    StepFor(5);
    EXPECT_EQ(state->CurrentState, AudioMgr::AudioState::State::Holding);
    host::Object::Destroy(enemy);
    StepFor(0.5);
    EXPECT_EQ(state->CurrentState, AudioMgr::AudioState::State::WaitUnload);
    // Brings the time since the destruction to 29.5 s, just under the thirty second delay; the
    // next 1.5 s carry it to 31 s, past the end.
    StepFor(29);
    EXPECT_EQ(audio_->LoadedState.count("Battle"), 1u);
    StepFor(1.5);
    EXPECT_EQ(audio_->LoadedState.count("Battle"), 0u);
    EXPECT_EQ(state->CurrentState, AudioMgr::AudioState::State::Unloaded);
    // The handle is checked a frame after the entry has gone, which leaves time for the release to
    // take effect.
    Step();
    EXPECT_FALSE(handle->isValid());
    EXPECT_EQ(audio_->LoadedState.at("AudioBase")->CurrentState, AudioMgr::AudioState::State::Holding)
        << "bound to AudioRoot, the base bundle never unloads";
    EXPECT_EQ(audio_->root->transform().GetSiblingIndex(), 0);
}

TEST_F(AudioMgrTest, LetterCaseOfIdentifiersDoesNotMatter) {
    std::string bundle;
    for (const char* id : {"Hit", "hit", "HIT", "hIt"}) {
        // The same bundle name must come out for each spelling, including "hIt", which is neither
        // the registered name nor its lower-case alias.
        ASSERT_TRUE(audio_->TryResolveAudioAsset(id, bundle)) << id;
        EXPECT_EQ(bundle, "Battle") << id;
    }
    EXPECT_EQ(audio_->AudioInfos.at("hit"), "Battle") << "the lower-case alias";
    EXPECT_FALSE(audio_->TryResolveAudioAsset("", bundle));
    const double hit = PlayAndTime("HIT");
    ASSERT_GE(hit, 0);
    EXPECT_TRUE(audio_->IsPlaying("hit"));
    // An unknown identifier is reported in the log and otherwise ignored; the test goes on after
    // it.
    audio_->Play("Nope", 1.0f);
    Step();
    EXPECT_TRUE(log().Contains("[AudioMgr] 没有找到音效对应的资源 : Nope，是否没有生成ab引用？"));
}

TEST_F(AudioMgrTest, StoppedSoundsLeaveTheirParentAndFollowAHolderWhenMoved) {
    auto* holder = host::SceneObject::Create("Effect");
    host::AudioObject* sound = nullptr;
    audio_->Play(holder, "Zap",
                 [&](host::AudioObject* o) { sound = AudioObjectExtension::CallBack_SetParent(o, holder); });
    RunUntil([&] { return sound != nullptr; });
    EXPECT_EQ(sound->transform().parent(), &holder->transform());
    audio_->Stop(holder, sound, 0.2f);
    EXPECT_EQ(sound->transform().parent(), nullptr) << "detached so the fade outlives the holder";
    // With a holder bound the count would be 2, as for the enemy above; the one left belongs to
    // the bundle's own instance.
    EXPECT_EQ(audio_->LoadedState.at("Battle")->Ass->refCount(), 1) << "the holder's require was withdrawn";
    // The reference notices when its object is destroyed, whereas the raw pointer must not be used
    // after the wait. Half a second is well past the 0.2 s fade.
    host::Ref<host::AudioObject> alive(sound);
    StepFor(0.5);
    EXPECT_FALSE(alive);
}

}  // namespace resident::resources_test
