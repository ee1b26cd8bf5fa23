#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/Mixer.h"
#include "host/scene/Engine.h"

namespace resident::host {

struct AudioOutputSettings {
    // An SDL audio driver ("disk", "dummy", "pulseaudio", ...); empty lets SDL
    // choose (its SDL_AUDIODRIVER variable included).
    std::string driver;
    // Where the "disk" driver writes the raw samples (interleaved 32-bit float stereo).
    std::filesystem::path diskFile;
    int frequency = 48000;
    int bufferFrames = 1024;
    // The device takes exactly what the frames rendered and waits for more
    // when it has run out, so its output follows the engine's clock sample
    // for sample. Right for devices that are not paced by real time (the disk
    // driver); a real device instead gets silence when it runs dry. Unset: on
    // for the disk driver.
    std::optional<bool> lockstep;
};

// The engine's audio output: the mixer and the SDL device it plays on. After
// each frame it renders the stretch of audio that the frame's real time
// covers and queues it for the device, which takes it on SDL's audio thread.
// Without a device (none available, or opening failed) the mixer still runs,
// so voices end and fades complete on time; the samples go nowhere.
//
// The device opens with the settings given to Open(), or at the end of the
// first frame with the defaults: SDL's choice on a real clock, the silent
// "dummy" driver on a manual one (tests).
class AudioOutput final : public EngineService {
public:
    explicit AudioOutput(Engine& engine);
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    static AudioOutput& Current();

    // Closes any open device and opens one with `settings`; the audio timeline
    // starts at the current frame. False (and a warning) when no device opened.
    bool Open(const AudioOutputSettings& settings);
    // Waits until the device has taken everything rendered so far (lockstep
    // only; the last device buffer is completed with silence), then closes it.
    void Close();
    bool isOpen() const { return device_ != 0; }
    const std::string& driver() const { return driverName_; }
    bool lockstep() const { return lockstep_; }

    Mixer& mixer() { return mixer_; }
    // Frames rendered since the device opened.
    std::int64_t renderedFrames() const { return rendered_; }
    // Times a real-time device found nothing queued.
    std::int64_t underruns() const;

private:
    void OnFrameEnd();
    void RenderFrames(std::int64_t frames);
    void Push(const float* samples, std::size_t count);
    std::size_t QueuedFrames() const;
    void Drain();
    static void Callback(void* self, std::uint8_t* stream, int length);
    void Fill(float* out, std::size_t count);

    Engine& engine_;
    Engine::HookId hook_ = 0;
    Mixer mixer_;
    AudioOutputSettings settings_;
    std::uint32_t device_ = 0;
    bool attempted_ = false;
    bool subsystemByName_ = false;
    bool subsystemUp_ = false;
    std::string driverName_;
    bool lockstep_ = false;
    double start_ = 0;
    std::int64_t rendered_ = 0;
    std::vector<float> scratch_;

    // Shared with SDL's audio thread.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<float> queue_;
    std::size_t read_ = 0;
    bool closing_ = false;
    bool deviceWaiting_ = false;
    std::int64_t underruns_ = 0;
    // A lockstep disk device's samples, written as the device takes them.
    std::FILE* record_ = nullptr;
};

}  // namespace resident::host
