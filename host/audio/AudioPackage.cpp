/*
 * Turns an identifier into a playing scene object: it looks up the registered item, has it pick a
 * clip, starts a mixer voice and wraps that voice in an AudioObject. Play and PlayMusic share
 * Start and differ in bus, fade-in and the music_ slot. The LateUpdate sweep destroys objects
 * whose voice has finished and drops dead entries from playing_. Items must be registered before
 * they can be played, and scene objects are held as Refs because they can be destroyed from
 * outside this class.
 */
#include "host/audio/AudioPackage.h"

#include <algorithm>

#include "host/audio/AudioController.h"
#include "host/audio/AudioItem.h"
#include "host/audio/AudioObject.h"
#include "host/audio/AudioOutput.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"

namespace resident::host {

AudioPackage::AudioPackage(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddFrameHook(FramePhase::LateUpdate, [this] { Sweep(); });
}

AudioPackage::~AudioPackage() {
    // The hook's lambda captures this, so it must not outlive the package.
    engine_.RemoveFrameHook(hook_);
}

AudioPackage& AudioPackage::Current() {
    return Engine::Current().Service<AudioPackage>();
}

void AudioPackage::Register(AudioController& controller, AudioItem& item) {
    // The last registration of an identifier wins and replaces the earlier item.
    items_.insert_or_assign(item.Identifier(), Ref<AudioItem>(&item));
    if (std::none_of(controllers_.begin(), controllers_.end(), [&](const auto& c) { return c.Is(&controller); }))
        controllers_.emplace_back(&controller);
}

void AudioPackage::Unregister(AudioController& controller) {
    // Only entries that are still this controller's: a later controller may have taken an identifier over.
    std::erase_if(items_, [&](const auto& entry) {
        const AudioItem* item = entry.second.raw();
        // The order matters: BelongsTo is called only on an item known to be alive. Entries whose
        // item is already gone are dropped along the way.
        return !item || !entry.second.alive() || item->BelongsTo(&controller);
    });
    std::erase_if(controllers_, [&](const auto& c) { return c.Is(&controller) || !c.alive(); });
}

AudioItem* AudioPackage::FindItem(std::string_view identifier) const {
    auto it = items_.find(identifier);
    return it == items_.end() ? nullptr : it->second.get();
}

bool AudioPackage::HasController() const {
    return std::any_of(controllers_.begin(), controllers_.end(), [](const auto& c) { return c.alive(); });
}

AudioObject* AudioPackage::Play(std::string_view identifier, float volume, float delay, float startTime) {
    AudioItem* item = FindItem(identifier);
    if (!item) {
        Log::Warning("[Audio] no audio item \"" + std::string(identifier) + "\"");
        return nullptr;
    }
    return Start(*item, volume, delay, startTime, Mixer::Bus::Sound, 0);
}

AudioObject* AudioPackage::PlayMusic(std::string_view identifier) {
    AudioItem* item = FindItem(identifier);
    if (!item) {
        Log::Warning("[Audio] no music item \"" + std::string(identifier) + "\"");
        return nullptr;
    }
    const AudioController* owner = item->controller();
    // The fade length comes from the new item's controller, not from that of the music being
    // replaced; an item without a controller gets one second.
    const float fade = owner ? owner->musicFade : 1.0f;
    float fadeIn = 0;
    // Only a change of music crossfades. With no earlier music object fadeIn stays 0 and the new
    // music starts at full level.
    if (AudioObject* previous = music_.get()) {
        previous->Stop(fade);
        fadeIn = fade;
    }
    // If Start fails, music_ becomes null although the previous music is already fading out.
    music_ = Start(*item, 1, 0, 0, Mixer::Bus::Music, fadeIn);
    return music_.get();
}

void AudioPackage::StopMusic(float fadeOut) {
    if (AudioObject* music = music_.get()) music->Stop(fadeOut);
    // The slot is cleared at once, so CurrentMusic returns null during the fade; the object stays
    // in playing_ until its voice ends.
    music_.reset();
}

AudioObject* AudioPackage::CurrentMusic() const {
    AudioObject* music = music_.get();
    return music && music->IsPlaying() ? music : nullptr;
}

bool AudioPackage::IsPlaying(std::string_view identifier) const {
    return std::any_of(playing_.begin(), playing_.end(), [&](const Ref<AudioObject>& o) {
        return o.alive() && EqualsIgnoreCase(o->itemName(), identifier) && o->IsPlaying();
    });
}

void AudioPackage::EnableMusic(bool enable) {
    musicEnabled_ = enable;
    // Only the bus gain changes. Nothing is stopped, and PlayMusic does not consult the switch, so
    // music can still be started while it is off.
    AudioOutput::Current().mixer().SetBusGain(Mixer::Bus::Music, enable ? 1.0f : 0.0f);
}

void AudioPackage::MuteSound(bool mute) {
    soundMuted_ = mute;
    AudioOutput::Current().mixer().SetBusGain(Mixer::Bus::Sound, mute ? 0.0f : 1.0f);
}

float AudioPackage::CategoryVolume(std::string_view category) const {
    return engine_.Service<AudioOutput>().mixer().CategoryVolume(category);
}

void AudioPackage::SetCategoryVolume(std::string_view category, float volume) {
    engine_.Service<AudioOutput>().mixer().SetCategoryVolume(category, volume);
}

std::vector<AudioObject*> AudioPackage::Playing() const {
    std::vector<AudioObject*> out;
    for (const auto& o : playing_)
        if (o.alive()) out.push_back(o.get());
    return out;
}

AudioObject* AudioPackage::Start(AudioItem& item, float volume, float delay, float startTime, Mixer::Bus bus,
                                 float fadeIn) {
    AudioBufferPtr clip = item.PickClip();
    if (!clip) {
        Log::Warning("[Audio] audio item \"" + item.Identifier() + "\" has no clip to play");
        return nullptr;
    }
    Mixer::PlayParams params;
    params.clip = std::move(clip);
    // The two volumes multiply: an item at 0.5 played at 0.8 gives the voice 0.4. Category volume
    // is left to the mixer, which gets the category by name.
    params.volume = item.volume * volume;
    params.category = item.category;
    params.bus = bus;
    params.loop = item.loop;
    params.fadeIn = fadeIn;
    params.delay = delay;
    params.startTime = startTime;
    const Mixer::VoiceId voice = engine_.Service<AudioOutput>().mixer().Play(params);
    // The voice is started before any scene object exists, so a refused voice leaves nothing to
    // clean up.
    if (voice == 0) return nullptr;
    SceneObject* object = SceneObject::Create(item.Identifier(), &ObjectsRoot().transform());
    auto* audio = object->AddComponent<AudioObject>();
    audio->Begin(voice, item.Identifier(), item.category, bus == Mixer::Bus::Music);
    playing_.emplace_back(audio);
    return audio;
}

SceneObject& AudioPackage::ObjectsRoot() {
    // The root is created on first use, and again if it has been destroyed since.
    if (SceneObject* root = root_.get()) return *root;
    // Sounds outlive scene changes (the music above all) unless something moves them under a scene's object.
    SceneObject* root = SceneObject::Create("AudioObjects");
    SceneObject::DontDestroyOnLoad(root);
    root_ = root;
    return *root;
}

void AudioPackage::Sweep() {
    Mixer& mixer = engine_.Service<AudioOutput>().mixer();
    for (const auto& o : playing_)
        if (AudioObject* audio = o.get(); audio && !mixer.IsPlaying(audio->voice()))
            Object::Destroy(&audio->sceneObject());
    // This also removes sounds destroyed elsewhere, such as those moved under an object that has
    // since gone. Erasing keeps the order, so playing_ stays oldest first.
    std::erase_if(playing_, [](const Ref<AudioObject>& o) { return !o.alive(); });
}

}  // namespace resident::host
