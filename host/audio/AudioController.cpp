/*
 * Connects a controller in the scene to the AudioPackage service, which does the actual playing.
 * Awake hands over the items found below the controller and OnDestroy withdraws them. The static
 * operations hold no state of their own and pass straight to the package of the current engine, so
 * they work on whatever any controller registered there.
 */
#include "host/audio/AudioController.h"

#include "host/audio/AudioItem.h"
#include "host/audio/AudioPackage.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"

namespace resident::host {

// The strings are the names that templates use, so renaming one breaks the templates that contain
// it, while the C++ members can be renamed freely.
void AudioController::RegisterTypes() {
    TypeRegistry::Register<AudioController>("AudioController").Field("musicFade", &AudioController::musicFade);
    TypeRegistry::Register<AudioItem>("AudioItem")
        .Field("identifier", &AudioItem::identifier)
        .Field("clips", &AudioItem::clips)
        .Field("category", &AudioItem::category)
        .Field("volume", &AudioItem::volume)
        .Field("loop", &AudioItem::loop);
}

void AudioController::Awake() {
    AudioPackage& package = AudioPackage::Current();
    for (AudioItem* item : sceneObject().GetComponentsInChildren<AudioItem>(true)) {
        // The clips are resolved with the controller's own object as holder, so they stay loaded
        // as long as it exists and not just as long as the item does.
        item->ResolveClips(sceneObject());
        item->controller_ = this;
        items_.emplace_back(item);
        package.Register(*this, *item);
    }
}

void AudioController::OnDestroy() {
    // Looks the service up and accepts null, unlike the other methods: without a package there is
    // nothing to withdraw from. One call covers the items of this controller.
    if (auto* package = Engine::Current().FindService<AudioPackage>()) package->Unregister(*this);
}

AudioObject* AudioController::Play(std::string_view identifier, float volume, float delay, float startTime) {
    return AudioPackage::Current().Play(identifier, volume, delay, startTime);
}

AudioObject* AudioController::PlayMusic(std::string_view identifier) {
    return AudioPackage::Current().PlayMusic(identifier);
}

void AudioController::StopMusic(float fadeOut) {
    AudioPackage::Current().StopMusic(fadeOut);
}

AudioObject* AudioController::GetCurrentMusic() {
    return AudioPackage::Current().CurrentMusic();
}

bool AudioController::IsPlaying(std::string_view identifier) {
    return AudioPackage::Current().IsPlaying(identifier);
}

void AudioController::EnableMusic(bool enable) {
    AudioPackage::Current().EnableMusic(enable);
}

bool AudioController::IsMusicEnabled() {
    return AudioPackage::Current().musicEnabled();
}

void AudioController::MuteSound(bool mute) {
    AudioPackage::Current().MuteSound(mute);
}

bool AudioController::IsSoundMuted() {
    return AudioPackage::Current().soundMuted();
}

float AudioController::GetCategoryVolume(std::string_view category) {
    return AudioPackage::Current().CategoryVolume(category);
}

void AudioController::SetCategoryVolume(std::string_view category, float volume) {
    AudioPackage::Current().SetCategoryVolume(category, volume);
}

bool AudioController::DoesInstanceExist() {
    return AudioPackage::Current().HasController();
}

}  // namespace resident::host
