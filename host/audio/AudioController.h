#pragma once

#include <string_view>
#include <vector>

#include "host/object/Object.h"
#include "host/scene/Component.h"

namespace resident::host {

class AudioItem;
class AudioObject;

// The root component of an audio bundle: when it wakes it registers the
// audio items on its children (loading their clips, which it then keeps
// loaded) and withdraws them when it is destroyed. The static operations
// play what the live controllers registered.
//
// Template field: "musicFade", the seconds over which a new music track of
// this controller replaces the current one (default 1).
class AudioController final : public Component {
public:
    // Registers "AudioController" and "AudioItem" with their template fields.
    static void RegisterTypes();

    float musicFade = 1;

    const std::vector<Ref<AudioItem>>& items() const { return items_; }

    // A sound by identifier (any letter case) at `volume` times the item's
    // own, after `delay` seconds, from `startTime` into the clip. Null when
    // no live controller has that item or it has no clip.
    static AudioObject* Play(std::string_view identifier, float volume = 1, float delay = 0, float startTime = 0);
    // Replaces the current music (fading it out) with the item.
    static AudioObject* PlayMusic(std::string_view identifier);
    static void StopMusic(float fadeOut);
    // The music playing and not fading out, or null.
    static AudioObject* GetCurrentMusic();
    static bool IsPlaying(std::string_view identifier);
    static void EnableMusic(bool enable);
    static bool IsMusicEnabled();
    static void MuteSound(bool mute);
    static bool IsSoundMuted();
    static float GetCategoryVolume(std::string_view category);
    static void SetCategoryVolume(std::string_view category, float volume);
    // Whether any controller is alive.
    static bool DoesInstanceExist();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<Ref<AudioItem>> items_;
};

}  // namespace resident::host
