/*
 * Keeps a list of voices and, on each Render, resamples every one by linear interpolation and sums
 * it into a stereo buffer. Play turns seconds into frames once, using the output rate for delay
 * and fade and the clip's rate for position, so the mixing loop deals in frames alone. Stop with a
 * fade only gives the voice a falling fade; it leaves the list in a later Render, when Mix returns
 * false. Category names become indices at Play, but their volumes are read at each Render, so a
 * change reaches voices already playing.
 */
#include "host/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace resident::host {

Mixer::Mixer(int frequency) : frequency_(frequency > 0 ? frequency : 48000) {}

Mixer::VoiceId Mixer::Play(const PlayParams& params) {
    if (!params.clip || params.clip->frames() == 0 || params.clip->channels <= 0 || params.clip->frequency <= 0)
        return 0;
    Voice v;
    v.id = ++nextId_;
    v.clip = params.clip;
    // A 44100 Hz clip mixed at 48000 Hz gets a step of 0.91875: less than one clip frame per
    // output frame, which keeps its pitch and duration.
    v.step = static_cast<double>(params.clip->frequency) / frequency_;
    v.position = std::clamp(params.startTime, 0.0, params.clip->length()) * params.clip->frequency;
    v.volume = params.volume;
    v.loop = params.loop;
    v.delayFrames = static_cast<std::int64_t>(std::llround(std::max(0.0, params.delay) * frequency_));
    v.category = CategoryIndex(params.category);
    v.bus = params.bus;
    if (params.fadeIn > 0) {
        v.fade = 0;
        v.fadeStep = static_cast<float>(1.0 / (params.fadeIn * frequency_));
    }
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::Stop(VoiceId voice, double fadeOut) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    if (it == voices_.end()) return;
    const double frames = fadeOut * frequency_;
    // A voice whose fade is still 0, such as one waiting out its delay before a fade-in, has
    // nothing to fade from and is dropped at once.
    if (frames < 1 || it->fade <= 0) {
        voices_.erase(it);
        return;
    }
    // The fade starts from wherever the voice's gain is now, so stopping a voice
    // that is still fading in does not jump up first.
    it->stopAtSilence = true;
    it->fadeStep = -static_cast<float>(1.0 / frames);
}

void Mixer::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice)) v->volume = volume;
}

bool Mixer::IsPlaying(VoiceId voice) const {
    return Find(voice) != nullptr;
}

bool Mixer::IsStopping(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v && v->stopAtSilence;
}

double Mixer::Position(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->position / v->clip->frequency : 0.0;
}

void Mixer::SetCategoryVolume(std::string_view category, float volume) {
    categoryVolume_[static_cast<std::size_t>(CategoryIndex(category))] = volume;
}

float Mixer::CategoryVolume(std::string_view category) const {
    // Looking up an unknown name does not create the category, unlike CategoryIndex.
    auto it = categoryIndex_.find(category);
    return it == categoryIndex_.end() ? 1.0f : categoryVolume_[static_cast<std::size_t>(it->second)];
}

Mixer::Voice* Mixer::Find(VoiceId voice) {
    for (auto& v : voices_)
        if (v.id == voice) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId voice) const {
    for (const auto& v : voices_)
        if (v.id == voice) return &v;
    return nullptr;
}

// A new index is the vector's size before the push, so map and vector must grow together. Entries
// are never removed, which keeps the index stored in a voice valid.
int Mixer::CategoryIndex(std::string_view category) {
    if (auto it = categoryIndex_.find(category); it != categoryIndex_.end()) return it->second;
    const int index = static_cast<int>(categoryVolume_.size());
    categoryIndex_.emplace(std::string(category), index);
    categoryVolume_.push_back(1.0f);
    return index;
}

void Mixer::Render(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    // The predicate does the mixing, so each voice is mixed once and finished ones go in the same
    // pass.
    std::erase_if(voices_, [&](Voice& v) { return !Mix(v, out); });
}

bool Mixer::Mix(Voice& v, std::span<float> out) const {
    const std::size_t frames = out.size() / kChannels;
    const AudioBuffer& clip = *v.clip;
    const std::int64_t length = clip.frames();
    const int channels = clip.channels;
    const float* samples = clip.samples.data();
    const float gain =
        v.volume * categoryVolume_[static_cast<std::size_t>(v.category)] * busGain_[static_cast<int>(v.bus)];
    std::size_t i = 0;
    // With 4800 frames of delay and buffers of 1024, four calls write nothing and the fifth starts
    // at frame 704.
    if (v.delayFrames > 0) {
        const auto wait = static_cast<std::size_t>(std::min<std::int64_t>(v.delayFrames, frames));
        v.delayFrames -= static_cast<std::int64_t>(wait);
        i = wait;
    }
    for (; i < frames; ++i) {
        // Wrapping comes before the read, so `at` stays below the length. Using fmod keeps the
        // fraction (1000.4 in a clip of 1000 frames becomes 0.4) and copes with a step longer than
        // the clip.
        if (v.position >= static_cast<double>(length)) {
            if (!v.loop) return false;
            v.position = std::fmod(v.position, static_cast<double>(length));
        }
        const auto at = static_cast<std::int64_t>(v.position);
        const auto t = static_cast<float>(v.position - static_cast<double>(at));
        // The sample after the last one is the first again for a loop, silence otherwise.
        const std::int64_t next = at + 1 < length ? at + 1 : (v.loop ? 0 : -1);
        const float* a = samples + at * channels;
        const float* b = next >= 0 ? samples + next * channels : nullptr;
        // A mono clip feeds both sides; channels past the second are ignored.
        const float l0 = a[0], r0 = channels > 1 ? a[1] : a[0];
        const float l1 = b ? b[0] : 0.0f, r1 = b ? (channels > 1 ? b[1] : b[0]) : 0.0f;
        const float g = gain * v.fade;
        out[i * 2] += (l0 + (l1 - l0) * t) * g;
        out[i * 2 + 1] += (r0 + (r1 - r0) * t) * g;
        v.position += v.step;
        if (v.fadeStep != 0) {
            v.fade += v.fadeStep;
            if (v.fade >= 1) {
                v.fade = 1;
                v.fadeStep = 0;
            } else if (v.fade <= 0) {
                v.fade = 0;
                if (v.stopAtSilence) return false;
                v.fadeStep = 0;
            }
        }
    }
    return true;
}

}  // namespace resident::host
