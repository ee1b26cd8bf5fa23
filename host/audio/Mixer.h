#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio/AudioBuffer.h"

namespace resident::host {

// Mixes playing voices into interleaved stereo float at the output rate.
// Everything is measured in output frames, so a fade or a delay lasts the
// same number of samples however the frames are split between calls, and
// what comes out depends only on the calls made, never on the clock.
//
// Each voice belongs to a category (a named volume: "Music", "SFX", "UI"...)
// and to one of two buses, sound and music, that can be silenced as a whole.
// Its gain is its own volume times its fade times its category's volume
// times its bus's gain. Main thread only.
class Mixer {
public:
    static constexpr int kChannels = 2;
    using VoiceId = std::uint64_t;  // 0 is never a voice
    enum class Bus : std::uint8_t { Sound, Music };

    struct PlayParams {
        AudioBufferPtr clip;
        float volume = 1;
        std::string category;
        Bus bus = Bus::Sound;
        bool loop = false;
        double fadeIn = 0;     // seconds from silence to full volume
        double delay = 0;      // seconds of silence before the clip starts
        double startTime = 0;  // seconds into the clip
    };

    explicit Mixer(int frequency = 48000);

    int frequency() const { return frequency_; }

    // 0 when there is nothing to play.
    VoiceId Play(const PlayParams& params);
    // Fades the voice out over `fadeOut` seconds and then drops it; 0 stops at once.
    void Stop(VoiceId voice, double fadeOut = 0);
    void SetVolume(VoiceId voice, float volume);
    // Still producing sound (or waiting out its delay), fading out included.
    bool IsPlaying(VoiceId voice) const;
    bool IsStopping(VoiceId voice) const;
    // Seconds into the clip.
    double Position(VoiceId voice) const;
    std::size_t voiceCount() const { return voices_.size(); }

    // Categories not set yet have volume 1.
    void SetCategoryVolume(std::string_view category, float volume);
    float CategoryVolume(std::string_view category) const;
    void SetBusGain(Bus bus, float gain) { busGain_[static_cast<int>(bus)] = gain; }
    float BusGain(Bus bus) const { return busGain_[static_cast<int>(bus)]; }

    // Writes out.size() / 2 frames (the buffer is overwritten, not added to).
    void Render(std::span<float> out);

private:
    struct Voice {
        VoiceId id = 0;
        AudioBufferPtr clip;
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per output frame
        float volume = 1;
        float fade = 1;
        float fadeStep = 0;  // per output frame
        bool stopAtSilence = false;
        bool loop = false;
        std::int64_t delayFrames = 0;
        int category = 0;
        Bus bus = Bus::Sound;
    };

    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;
    int CategoryIndex(std::string_view category);
    // Adds the voice into `out`; false once it has finished.
    bool Mix(Voice& voice, std::span<float> out) const;

    int frequency_;
    VoiceId nextId_ = 0;
    std::vector<Voice> voices_;
    std::map<std::string, int, std::less<>> categoryIndex_;
    std::vector<float> categoryVolume_;
    float busGain_[2] = {1, 1};
};

}  // namespace resident::host
