#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/audio/Mixer.h"
#include "host/object/Object.h"
#include "host/scene/Engine.h"
#include "host/text/IgnoreCase.h"

namespace resident::host {

class AudioController;
class AudioItem;
class AudioObject;
class SceneObject;

// What the audio controllers of one engine share: the items they registered
// (by identifier, ignoring case), the sounds playing, the current music and
// the switches. AudioController's static operations are the way in.
class AudioPackage final : public EngineService {
public:
    explicit AudioPackage(Engine& engine);
    ~AudioPackage() override;
    AudioPackage(const AudioPackage&) = delete;
    AudioPackage& operator=(const AudioPackage&) = delete;

    static AudioPackage& Current();

    void Register(AudioController& controller, AudioItem& item);
    void Unregister(AudioController& controller);
    AudioItem* FindItem(std::string_view identifier) const;
    bool HasController() const;

    AudioObject* Play(std::string_view identifier, float volume, float delay, float startTime);
    AudioObject* PlayMusic(std::string_view identifier);
    void StopMusic(float fadeOut);
    AudioObject* CurrentMusic() const;
    bool IsPlaying(std::string_view identifier) const;

    void EnableMusic(bool enable);
    bool musicEnabled() const { return musicEnabled_; }
    void MuteSound(bool mute);
    bool soundMuted() const { return soundMuted_; }
    float CategoryVolume(std::string_view category) const;
    void SetCategoryVolume(std::string_view category, float volume);

    // The live sounds, oldest first.
    std::vector<AudioObject*> Playing() const;

private:
    AudioObject* Start(AudioItem& item, float volume, float delay, float startTime, Mixer::Bus bus, float fadeIn);
    SceneObject& ObjectsRoot();
    void Sweep();

    Engine& engine_;
    Engine::HookId hook_ = 0;
    IgnoreCaseMap<Ref<AudioItem>> items_;
    std::vector<Ref<AudioController>> controllers_;
    std::vector<Ref<AudioObject>> playing_;
    Ref<AudioObject> music_;
    Ref<SceneObject> root_;
    bool musicEnabled_ = true;
    bool soundMuted_ = false;
};

}  // namespace resident::host
