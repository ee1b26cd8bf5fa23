/*
 * Controls one mixer voice by its id, looking the mixer up through the current engine on each
 * call, so an operation does nothing once the engine or its output is gone. Until Begin hands over
 * a voice the id is 0, and no call reaches the mixer.
 */
#include "host/audio/AudioObject.h"

#include "host/audio/AudioOutput.h"

namespace resident::host {

namespace {

Mixer* CurrentMixer() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    auto* output = engine->FindService<AudioOutput>();
    return output ? &output->mixer() : nullptr;
}

}  // namespace

void AudioObject::Begin(Mixer::VoiceId voice, std::string itemName, std::string category, bool music) {
    voice_ = voice;
    itemName_ = std::move(itemName);
    category_ = std::move(category);
    music_ = music;
}

bool AudioObject::IsPlaying() const {
    // A voice fading out gives false here, while AudioPackage::Sweep asks the mixer alone, so the
    // object outlasts its fade.
    Mixer* mixer = CurrentMixer();
    return mixer && voice_ != 0 && mixer->IsPlaying(voice_) && !mixer->IsStopping(voice_);
}

void AudioObject::Stop(float fadeOut) {
    if (Mixer* mixer = CurrentMixer(); mixer && voice_ != 0) mixer->Stop(voice_, fadeOut);
}

void AudioObject::SetVolume(float volume) {
    if (Mixer* mixer = CurrentMixer(); mixer && voice_ != 0) mixer->SetVolume(voice_, volume);
}

void AudioObject::Silence() {
    if (Mixer* mixer = CurrentMixer(); mixer && voice_ != 0) mixer->Stop(voice_, 0);
}

void AudioObject::OnDisable() {
    Silence();
}

void AudioObject::OnDestroy() {
    Silence();
}

}  // namespace resident::host
