#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "crates/AssetHandle.h"
#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "host/tasks/Task.h"
#include "host/text/IgnoreCase.h"

namespace resident {

namespace host {
class AudioController;
class AudioObject;
class SceneObject;
}  // namespace host

struct AudioMgrState final : host::EngineService {
    explicit AudioMgrState(host::Engine&) {}
    float AutoReleaseTime = 30;
};

// Plays sound effects and music by identifier. The sounds live in audio
// bundles (templates whose root carries an audio controller); the audio list
// maps each identifier to its bundle. A bundle is loaded on first use, kept
// while objects bound to it exist, and unloaded after AutoReleaseTime seconds
// without users. Music changes run one at a time; a request made during a
// change waits, and only the latest such request is played.
class AudioMgr : public host::Component {
public:
    static constexpr std::string_view AudioListPath = "Assets/zPak/AudioInfo.json";
    static constexpr std::string_view BeforePlayAudioNotify = "BeforePlayAudio";
    static constexpr std::string_view BaseBundle = "AudioBase";
    using OnPlay = std::function<void(host::AudioObject*)>;

    // One loaded audio bundle.
    struct AudioState {
        enum class State { None = 0, Loading = 1, Holding = 2, WaitUnload = 3, Unloaded = 4 };
        State CurrentState = State::None;
        crates::AssetHandlePtr Ass;
        host::Ref<host::AudioController> Controller;
        float UnloadTime = 0;

        // Takes `asset` and, with a `bindRoot`, keeps the bundle loaded while that object exists.
        void Hold(crates::AssetHandlePtr asset, host::SceneObject* bindRoot);
        // Withdraws the hold of `bindingObject`.
        void Release(host::SceneObject* bindingObject);
    };

    // Registers "AudioMgr", "AudioConfig" and the audio package's component types.
    static void RegisterType();

    // Seconds a bundle waits without users before it unloads.
    static inline host::ServiceSlot<AudioMgrState, &AudioMgrState::AutoReleaseTime> AutoReleaseTime;

    host::Ref<host::SceneObject> _musicController;
    float NextMusicPlayTime = 0;
    std::optional<std::string> NextMusicToPlay;
    std::optional<std::string> CurrentPlayingMusic;
    bool Initialed = false;
    host::Ref<host::SceneObject> root;
    std::map<std::string, std::shared_ptr<AudioState>, std::less<>> LoadedState;
    std::map<std::string, std::string, std::less<>> AudioInfos;
    host::IgnoreCaseMap<std::string> _audioInfosIgnoreCase;
    float _tick = 0;

    // Fire-and-forget start: the list, then the base bundle.
    void Initial();
    bool TryResolveAudioAsset(std::string_view audioId, std::string& assetName) const;
    void Play(host::SceneObject* bindObject, std::string audioId, float volume, OnPlay onPlay = {});
    void Play(host::SceneObject* bindObject, std::string audioId, OnPlay onPlay = {});
    void Play(std::string audioId, float volume, OnPlay onPlay = {});
    void Stop(host::SceneObject* bindingObject, host::AudioObject* audioObject, float fadeOut);
    bool IsPlaying(std::string_view audioId) const;
    void PlayMusic(std::string musicName);
    void StopMusic();
    host::AudioObject* GetCurrentMusic() const;
    void EnableMusic(bool enable);
    void MuteSound(bool mute);
    float GetMusicVolume() const;
    void SetMusicVolume(float val);
    float GetSFXSoundVolume() const;
    void SetSFXSoundVolume(float val);
    float GetUISoundVolume() const;
    void SetUISoundVolume(float val);
    void SetSoundVolume(float val);

    // The running start-up (for tests and callers that want to wait for it).
    const host::Task<void>& initialTask() const { return initial_; }

protected:
    void FixedUpdate() override;

private:
    host::Task<void> InitialAsync();
    host::Task<void> LoadAudioList();
    host::Task<std::shared_ptr<AudioState>> LoadAudio(std::string assName, host::Ref<host::SceneObject> bindRoot);
    host::Task<void> PlayInternal(host::Ref<host::SceneObject> bindObject, std::string audioId, float volume,
                                  OnPlay onPlay);
    host::Task<void> PlayMusicInternal(std::string musicName);
    void CheckUnload();
    void RemoveState(const std::string& name, const std::shared_ptr<AudioState>& state);

    host::Task<void> initial_;
};

}  // namespace resident
