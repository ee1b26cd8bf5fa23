#include "host/audio/AudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/log/Log.h"

namespace resident::host {

namespace {

// How long Close() waits for a lockstep device to take what is queued; the
// disk driver takes it as fast as the file accepts it.
constexpr auto kDrainLimit = std::chrono::seconds(30);

}  // namespace

AudioOutput::AudioOutput(Engine& engine) : engine_(engine), mixer_(AudioOutputSettings{}.frequency) {
    hook_ = engine_.AddFrameHook(FramePhase::EndOfFrame, [this] { OnFrameEnd(); });
}

AudioOutput::~AudioOutput() {
    engine_.RemoveFrameHook(hook_);
    Close();
}

AudioOutput& AudioOutput::Current() {
    return Engine::Current().Service<AudioOutput>();
}

bool AudioOutput::Open(const AudioOutputSettings& settings) {
    Close();
    attempted_ = true;
    settings_ = settings;
    if (mixer_.frequency() != settings.frequency) mixer_ = Mixer(settings.frequency);
    lockstep_ = settings.lockstep.value_or(settings.driver == "disk");
    start_ = engine_.time().realtime;
    rendered_ = 0;
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        read_ = 0;
        closing_ = false;
        underruns_ = 0;
    }

    // The disk driver reads its file and its pacing from the environment when the device opens.
    // While the device is still paused after opening, the driver writes silence as fast as it
    // can, so its file would start with as much silence as the scheduler happened to allow. A
    // lockstep device's file is therefore written here, from exactly what the device takes.
    if (!settings.diskFile.empty()) {
        if (lockstep_) {
            record_ = std::fopen(settings.diskFile.c_str(), "wb");
            if (!record_) {
                Log::Warning("[Audio] cannot write " + settings.diskFile.string() + " (" + std::strerror(errno) +
                             "); sound is mixed but not recorded");
            }
            setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        } else {
            setenv("SDL_DISKAUDIOFILE", settings.diskFile.c_str(), 1);
        }
    }
    // Paced by the callback's waiting instead of by sleeps of a buffer's length.
    if (lockstep_)
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    else
        unsetenv("SDL_DISKAUDIODELAY");
    subsystemByName_ = !settings.driver.empty();
    subsystemUp_ =
        subsystemByName_ ? SDL_AudioInit(settings.driver.c_str()) == 0 : SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!subsystemUp_) {
        Log::Warning(std::string("[Audio] no audio driver (") + SDL_GetError() + "); sound is mixed but not played");
        return false;
    }
    driverName_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";

    SDL_AudioSpec want{};
    want.freq = settings.frequency;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = static_cast<Uint16>(std::clamp(settings.bufferFrames, 64, 8192));
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Warning(std::string("[Audio] cannot open an audio device on ") + driverName_ + " (" + SDL_GetError() +
                     "); sound is mixed but not played");
        Close();
        return false;
    }
    if (!lockstep_) {
        // A real device starts with a little silence queued so the first frames never run it dry.
        std::vector<float> lead(static_cast<std::size_t>(2 * have.samples * Mixer::kChannels), 0.0f);
        Push(lead.data(), lead.size());
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Close() {
    if (device_ != 0) {
        if (lockstep_) Drain();
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (record_) {
        std::fclose(record_);
        record_ = nullptr;
    }
    if (subsystemUp_) {
        if (subsystemByName_)
            SDL_AudioQuit();
        else
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
    }
}

std::int64_t AudioOutput::underruns() const {
    std::lock_guard lock(mutex_);
    return underruns_;
}

void AudioOutput::OnFrameEnd() {
    if (!attempted_) {
        AudioOutputSettings defaults;
        if (!engine_.clock().isReal()) defaults.driver = "dummy";
        Open(defaults);
    }
    const auto due =
        static_cast<std::int64_t>(std::floor((engine_.time().realtime - start_) * mixer_.frequency() + 1e-6));
    std::int64_t frames = due - rendered_;
    if (device_ != 0 && !lockstep_) {
        // A real device drifts against the frame clock: top the queue up to its lead when it runs low.
        const auto lead = static_cast<std::int64_t>(2 * std::max(64, settings_.bufferFrames));
        frames = std::max(frames, lead - static_cast<std::int64_t>(QueuedFrames()));
    }
    if (frames > 0) RenderFrames(frames);
}

void AudioOutput::RenderFrames(std::int64_t frames) {
    // In slices, so a long frame does not need a long scratch buffer.
    constexpr std::int64_t kSlice = 4096;
    const std::int64_t cap = lockstep_ ? INT64_MAX : mixer_.frequency() / 4;
    while (frames > 0) {
        const std::int64_t n = std::min(frames, kSlice);
        scratch_.resize(static_cast<std::size_t>(n * Mixer::kChannels));
        mixer_.Render(scratch_);
        // A real device never gets more than a quarter second ahead; what a
        // stalled device would not take in time is dropped.
        if (device_ != 0 && static_cast<std::int64_t>(QueuedFrames()) < cap) Push(scratch_.data(), scratch_.size());
        rendered_ += n;
        frames -= n;
    }
}

void AudioOutput::Push(const float* samples, std::size_t count) {
    {
        std::lock_guard lock(mutex_);
        // The consumed front is dropped once it is most of the buffer, so the queue does not grow without end.
        if (read_ > 0 && read_ * 2 >= queue_.size()) {
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(read_));
            read_ = 0;
        }
        queue_.insert(queue_.end(), samples, samples + count);
    }
    changed_.notify_all();
}

std::size_t AudioOutput::QueuedFrames() const {
    std::lock_guard lock(mutex_);
    return (queue_.size() - read_) / Mixer::kChannels;
}

void AudioOutput::Drain() {
    const std::size_t block = static_cast<std::size_t>(std::clamp(settings_.bufferFrames, 64, 8192)) * Mixer::kChannels;
    std::unique_lock lock(mutex_);
    const std::size_t pending = queue_.size() - read_;
    if (pending % block != 0) queue_.resize(queue_.size() + block - pending % block, 0.0f);
    changed_.notify_all();
    // Taken and written: the device is back waiting for more with nothing left.
    changed_.wait_for(lock, kDrainLimit, [&] { return queue_.size() == read_ && deviceWaiting_; });
}

void AudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    static_cast<AudioOutput*>(self)->Fill(reinterpret_cast<float*>(stream),
                                          static_cast<std::size_t>(length) / sizeof(float));
}

void AudioOutput::Fill(float* out, std::size_t count) {
    std::unique_lock lock(mutex_);
    if (lockstep_) {
        deviceWaiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return closing_ || queue_.size() - read_ >= count; });
        deviceWaiting_ = false;
    }
    const std::size_t n = std::min(count, queue_.size() - read_);
    std::memcpy(out, queue_.data() + read_, n * sizeof(float));
    read_ += n;
    if (record_ && !closing_) std::fwrite(out, sizeof(float), n, record_);
    if (n < count) {
        std::fill(out + n, out + count, 0.0f);
        if (!lockstep_ && !closing_) ++underruns_;
    }
    changed_.notify_all();
}

}  // namespace resident::host
