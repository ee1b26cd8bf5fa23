/*
 * Turns sound and music identifiers into playback, loading the audio bundle behind each one on
 * demand. Start-up waits for the resource manager, reads the audio list, then loads the base
 * bundle; effect requests are dropped until that is done. A request resolves its identifier to a
 * bundle name, goes through LoadAudio, which shares one AudioState per bundle in LoadedState, and
 * then plays by identifier on the host's controller. FixedUpdate drives the rest: it starts a
 * waiting music request and runs the unload check. Coroutines may outlive the component, so they
 * test a reference to it before touching members again after a wait.
 */
#include "resources/AudioMgr.h"

#include <vector>

#include "core/INotificationCentre.h"
#include "crates/AssetHold.h"
#include "crates/AssetTypes.h"
#include "crates/Crates.h"
#include "crates/TextAsset.h"
#include "host/Errors.h"
#include "host/audio/AudioController.h"
#include "host/audio/AudioObject.h"
#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "host/object/TemplateInstantiator.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "host/time/Time.h"
#include "registry/GameConfig.h"
#include "registry/GameRegistry.h"
#include "resources/AudioConfig.h"
#include "resources/ResMgr.h"

namespace resident {

namespace {

// Seconds a running music change keeps other requests waiting. A change that finishes sets the
// time back to now; being a time and not a flag, the lock also runs out by itself.
constexpr float kMusicLock = 99.0f;
constexpr float kMusicStopFade = 0.5f;
constexpr float kLateEffect = 1.0f;
constexpr float kUnloadCheckInterval = 0.2f;
constexpr double kResMgrPoll = 0.05;

float Now() {
    return host::Time::realtimeSinceStartup();
}

void InfoLine(const std::string& text) {
    if (GameRegistry::CheckLogLevel(GameLogLevel::Info)) host::Log::Info(text);
}

void WarningLine(const std::string& text) {
    if (GameRegistry::CheckLogLevel(GameLogLevel::Warning)) host::Log::Warning(text);
}

std::string NotListed(std::string_view id) {
    return "[AudioMgr] 没有找到音效对应的资源 : " + std::string(id) + "，是否没有生成ab引用？";
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = host::ToLowerAscii(c);
    return out;
}

void PostController(std::string_view key, host::AudioController* controller) {
    if (!GameRegistry::NC) return;
    GameRegistry::NC->Post(key, NotifyTable::Make({{"controller", host::Ref<host::Object>(controller)}}));
}

}  // namespace

// Returns the state to Holding, which also cancels an unload that CheckUnload had already
// scheduled.
void AudioMgr::AudioState::Hold(crates::AssetHandlePtr asset, host::SceneObject* bindRoot) {
    Ass = std::move(asset);
    CurrentState = State::Holding;
    if (bindRoot && Ass) Ass->Require(bindRoot);
}

void AudioMgr::AudioState::Release(host::SceneObject* bindingObject) {
    if (Ass && bindingObject) Ass->Unrequire(bindingObject);
}

void AudioMgr::RegisterType() {
    host::TypeRegistry::Register<AudioMgr>("AudioMgr");
    AudioConfig::RegisterType();
    host::AudioController::RegisterTypes();
}

// The task is kept as a member so that initialTask() can still be awaited after Forget.
void AudioMgr::Initial() {
    initial_ = InitialAsync();
    initial_.Forget();
}

host::Task<void> AudioMgr::InitialAsync() {
    host::Ref<AudioMgr> self(this);
    auto* audioRoot = host::SceneObject::Create("AudioRoot", &transform());
    audioRoot->transform().SetAsFirstSibling();
    root = audioRoot;
    // The list is itself an asset, so nothing can be loaded before the resource manager is ready.
    // The poll uses unscaled time and so goes on while the game is paused.
    while (!GameRegistry::ResMgr || !GameRegistry::ResMgr->Initialized) {
        auto poll = host::Delay(kResMgrPoll, host::TimeBase::Unscaled);
        co_await poll;
        if (!self) co_return;
    }
    auto list = LoadAudioList();
    co_await list;
    if (!self) co_return;
    // Binding to root adds a user that lives as long as the audio root, so CheckUnload leaves the
    // base bundle alone.
    auto base = LoadAudio(std::string(BaseBundle), root);
    co_await base;
    if (self) Initialed = true;
}

host::Task<void> AudioMgr::LoadAudioList() {
    host::Ref<AudioMgr> self(this);
    auto handle = crates::Crates::LoadAssetAsync(std::string(AudioListPath), crates::AssetTypes::Text());
    auto loaded = handle->Completion();
    co_await loaded;
    const auto* text =
        handle->status() == crates::HandleStatus::Succeeded ? handle->GetAsset<crates::TextAsset>() : nullptr;
    if (!text || !self) {
        // The error text is copied before the handle is released.
        const std::string why = handle->lastError();
        handle->Release();
        if (!self) co_return;
        throw host::InvalidDataError("[AudioMgr] cannot load the audio list " + std::string(AudioListPath) + ": " +
                                     why);
    }
    // Parsed into a local map first: a malformed document or a value that is not a string throws
    // before the live tables are touched.
    std::map<std::string, std::string, std::less<>> read;
    try {
        const host::json::Document list(text->text(), AudioListPath);
        for (const auto& [id, bundle] : list->Members()) read.insert_or_assign(id, bundle.As<std::string>());
    } catch (...) {
        handle->Release();
        throw;
    }
    handle->Release();
    AudioInfos = read;
    // Every identifier is also stored in lower case: "Click" yields "Click" and "click". If the
    // list holds both spellings, "click" sorts after "Click" and is written last, so its own
    // bundle wins.
    for (const auto& [id, bundle] : read) AudioInfos.insert_or_assign(Lower(id), bundle);
    _audioInfosIgnoreCase.clear();
    for (const auto& [id, bundle] : AudioInfos) _audioInfosIgnoreCase.insert_or_assign(id, bundle);
}

// Looks the identifier up without regard to case. assetName is written only on success, so a
// caller must check the result before using it.
bool AudioMgr::TryResolveAudioAsset(std::string_view audioId, std::string& assetName) const {
    if (audioId.empty()) return false;
    auto it = _audioInfosIgnoreCase.find(audioId);
    if (it == _audioInfosIgnoreCase.end()) return false;
    assetName = it->second;
    return true;
}

// Gives the shared state of a bundle, loading it if needed, and binds it to bindRoot when there is
// one. Yields null when the bundle does not exist or cannot be loaded; an exception from the load
// or the instantiation is passed on to the caller that started it.
host::Task<std::shared_ptr<AudioMgr::AudioState>> AudioMgr::LoadAudio(std::string assName,
                                                                      host::Ref<host::SceneObject> bindRoot) {
    host::Ref<AudioMgr> self(this);
    if (!GameRegistry::ResMgr || !GameRegistry::ResMgr->CheckExist(assName)) {
        WarningLine("[AudioMgr] 不包含资源 : " + assName);
        co_return nullptr;
    }
    if (auto it = LoadedState.find(assName); it != LoadedState.end()) {
        std::shared_ptr<AudioState> state = it->second;
        // Another caller is loading this bundle: share its load.
        while (state->CurrentState == AudioState::State::Loading) {
            auto frame = host::NextFrame();
            co_await frame;
        }
        // A failed load marks the state Unloaded and takes it out of the table. The waiter still
        // sees this because it kept its own shared pointer.
        if (!self || state->CurrentState == AudioState::State::Unloaded) co_return nullptr;
        // The handle stays the same; the call only adds this caller's binding and puts the state
        // back to Holding.
        state->Hold(state->Ass, bindRoot.get());
        co_return state->Controller ? state : nullptr;
    }

    auto state = std::make_shared<AudioState>();
    state->CurrentState = AudioState::State::Loading;
    // Entered before the first wait, so that a second request for the bundle finds the Loading
    // state and does not start another load.
    LoadedState.insert_or_assign(assName, state);
    auto load = GameRegistry::ResMgr->LoadAssetAsync(assName, crates::AssetTypes::Template());
    crates::AssetHandlePtr handle;
    try {
        handle = co_await load;
    } catch (...) {
        // Leaving Loading is what ends the frame loop of the callers sharing this load; without it
        // they would wait forever.
        state->CurrentState = AudioState::State::Unloaded;
        if (self) RemoveState(assName, state);
        throw;
    }
    auto* objectTemplate = handle ? handle->GetAsset<host::ObjectTemplate>() : nullptr;
    // The component or the audio root may have been destroyed during the load, and then there is
    // nothing to put the instance under.
    if (!self || !objectTemplate || !root) {
        if (handle) handle->Release();
        state->CurrentState = AudioState::State::Unloaded;
        if (!self) co_return nullptr;
        WarningLine("[AudioMgr] 加载失败 : " + assName);
        RemoveState(assName, state);
        co_return nullptr;
    }
    InfoLine("[AudioMgr] 首次加载资源 : " + assName);
    host::SceneObject* instance = nullptr;
    try {
        instance = host::Instantiate(*objectTemplate, &root->transform(), false);
    } catch (...) {
        handle->Release();
        state->CurrentState = AudioState::State::Unloaded;
        RemoveState(assName, state);
        throw;
    }
    // The instance takes its hold before the load's own reference is given back, so the asset is
    // not left without a holder in between.
    handle->Require(instance);
    handle->Release();
    state->Ass = handle;
    state->Controller = instance->GetComponent<host::AudioController>();
    if (!state->Controller) host::Log::Error("[AudioMgr] " + assName + " 没有 AudioController");
    // Observers are told while the state is still Loading; Hold below ends that phase and lets
    // waiting callers go on.
    PostController(GameConfig::Notify_LoadAudioController, state->Controller.get());
    state->Hold(handle, bindRoot.get());
    co_return state;
}

void AudioMgr::RemoveState(const std::string& name, const std::shared_ptr<AudioState>& state) {
    // Comparing the pointer keeps a late clean-up of an old state from erasing a newer one stored
    // under the same name.
    if (auto it = LoadedState.find(name); it != LoadedState.end() && it->second == state) LoadedState.erase(it);
}

void AudioMgr::Play(host::SceneObject* bindObject, std::string audioId, float volume, OnPlay onPlay) {
    if (!Initialed || audioId.empty()) return;
    PlayInternal(host::Ref<host::SceneObject>(bindObject), std::move(audioId), volume, std::move(onPlay)).Forget();
}

void AudioMgr::Play(host::SceneObject* bindObject, std::string audioId, OnPlay onPlay) {
    Play(bindObject, std::move(audioId), 1.0f, std::move(onPlay));
}

void AudioMgr::Play(std::string audioId, float volume, OnPlay onPlay) {
    Play(nullptr, std::move(audioId), volume, std::move(onPlay));
}

host::Task<void> AudioMgr::PlayInternal(host::Ref<host::SceneObject> bindObject, std::string audioId, float volume,
                                        OnPlay onPlay) {
    host::Ref<AudioMgr> self(this);
    std::string assetName;
    if (!TryResolveAudioAsset(audioId, assetName)) {
        WarningLine(NotListed(audioId));
        co_return;
    }
    // Measured in game time, the same clock the lateness test below reads. A load that takes 1.2
    // seconds is over the limit of 1: the sound is skipped, but the bundle stays loaded and bound
    // for the next request.
    const float started = host::Time::time();
    // With no bindObject nothing keeps the bundle in use, so it becomes due for unloading once the
    // idle time has passed.
    auto load = LoadAudio(assetName, bindObject);
    std::shared_ptr<AudioState> state = co_await load;
    if (!state || !self) co_return;
    // A sound that took this long to become ready would come too late for what it belonged to.
    if (host::Time::time() - started > kLateEffect) co_return;
    if (GameRegistry::NC && GameRegistry::NC->HasObservers(BeforePlayAudioNotify))
        PostController(BeforePlayAudioNotify, state->Controller.get());
    if (host::AudioObject* played = host::AudioController::Play(audioId, volume, 0, 0); played && onPlay)
        onPlay(played);
}

void AudioMgr::Stop(host::SceneObject* bindingObject, host::AudioObject* audioObject, float fadeOut) {
    if (!audioObject || audioObject->isDestroyed()) return;
    auto it = LoadedState.find(audioObject->itemName());
    // The table is keyed by bundle; an item named unlike its bundle is found through the audio list.
    if (std::string bundle; it == LoadedState.end() && TryResolveAudioAsset(audioObject->itemName(), bundle))
        it = LoadedState.find(bundle);
    // Withdrawing the hold does not unload at once; the bundle still goes through the idle wait in
    // CheckUnload.
    if (it != LoadedState.end() && it->second->Ass) it->second->Release(bindingObject);
    // Detached with its world pose kept, so that destroying the former parent no longer cuts off
    // the fade.
    audioObject->transform().SetParent(nullptr, true);
    audioObject->Stop(fadeOut);
}

bool AudioMgr::IsPlaying(std::string_view audioId) const {
    return Initialed && host::AudioController::IsPlaying(audioId);
}

void AudioMgr::PlayMusic(std::string musicName) {
    PlayMusicInternal(std::move(musicName)).Forget();
}

void AudioMgr::StopMusic() {
    // Goes through the same queue as a track, so a stop asked for during a change waits, and a
    // later request replaces it.
    PlayMusic("none");
}

host::AudioObject* AudioMgr::GetCurrentMusic() const {
    return host::AudioController::GetCurrentMusic();
}

// Runs one music change from start to end. The new track's binding object owns the bundle's
// controller, so destroying that object is how a track's resources are let go.
host::Task<void> AudioMgr::PlayMusicInternal(std::string musicName) {
    host::Ref<AudioMgr> self(this);
    // A change begun at time 10 sets the lock to 109. A request at 11 is only noted, replacing any
    // earlier note; when the change ends at 12 the lock becomes 12 and FixedUpdate starts the
    // noted one.
    if (NextMusicPlayTime > Now()) {
        NextMusicToPlay = musicName;
        co_return;
    }
    // A request that gets through is newer than any noted one, which must not start after it.
    NextMusicToPlay.reset();
    // The name alone is not enough: with no current music on the controller, the same track is
    // started again.
    if (host::AudioController::GetCurrentMusic() && CurrentPlayingMusic == musicName) co_return;
    NextMusicPlayTime = Now() + kMusicLock;

    if (musicName.empty() || musicName == "none") {
        if (_musicController) {
            host::AudioController::StopMusic(kMusicStopFade);
            auto fade = host::Delay(kMusicStopFade, host::TimeBase::Realtime);
            // The controller sits under the binding object, so destroying that before the fade has
            // ended would cut the sound off. Real time keeps the wait independent of the game's
            // time scale.
            co_await fade;
            if (!self) co_return;
            if (auto* binding = _musicController.get()) host::Object::Destroy(binding);
            _musicController.reset();
            CurrentPlayingMusic.reset();
        }
        NextMusicPlayTime = Now();
        co_return;
    }

    std::string assetName;
    if (!TryResolveAudioAsset(musicName, assetName)) {
        NextMusicPlayTime = Now();
        WarningLine(NotListed(musicName));
        co_return;
    }
    // Created before the load because it is the object the bundle gets bound to.
    auto* binding = host::SceneObject::Create("Binding-" + musicName, root ? &root->transform() : &transform());
    binding->transform().SetAsFirstSibling();
    host::Ref<host::SceneObject> bindingRef(binding);
    auto load = LoadAudio(assetName, bindingRef);
    std::shared_ptr<AudioState> state = co_await load;
    if (!self) co_return;
    // On failure the lock is lifted and the new binding removed, while the previous track and its
    // binding stay as they are.
    if (!state) {
        NextMusicPlayTime = Now();
        if (auto* live = bindingRef.get()) host::Object::Destroy(live);
        co_return;
    }
    // Must come before the previous binding is destroyed: when both tracks share a bundle, the
    // controller still hangs under the old binding and would be destroyed with it.
    if (auto* controller = state->Controller.get(); controller && bindingRef)
        controller->transform().SetParent(&bindingRef->transform(), false);
    else
        host::Log::Error("[AudioMgr] " + musicName + " 没有 AudioController");
    if (auto* previous = _musicController.get()) host::Object::Destroy(previous);
    _musicController = bindingRef;
    host::AudioController::PlayMusic(musicName);
    CurrentPlayingMusic = musicName;
    NextMusicPlayTime = Now();
}

void AudioMgr::FixedUpdate() {
    if (NextMusicToPlay && NextMusicPlayTime <= Now()) {
        // Taken out and cleared before the start, because PlayMusicInternal writes the same field.
        std::string next = std::move(*NextMusicToPlay);
        NextMusicToPlay.reset();
        PlayMusicInternal(std::move(next)).Forget();
    }
    if (Now() < _tick) return;
    _tick = Now() + kUnloadCheckInterval;
    CheckUnload();
}

// Unloads idle bundles in two steps: the first check that finds no user sets a deadline, and a
// later one past it unloads. With AutoReleaseTime at 30, a bundle found idle at 100 goes at the
// first check after 130, unless a new user appears before that.
void AudioMgr::CheckUnload() {
    // A snapshot: unloading destroys objects, whose teardown may reach back into the table.
    std::vector<std::pair<std::string, std::shared_ptr<AudioState>>> snapshot(LoadedState.begin(), LoadedState.end());
    const float now = host::Time::unscaledTime();
    for (const auto& [name, state] : snapshot) {
        using State = AudioState::State;
        if (state->CurrentState == State::None || state->CurrentState == State::Loading) continue;
        // The bundle's own instance accounts for one reference, so only a count above 1 means that
        // a bound object still uses it.
        if (state->Ass && state->Ass->refCount() > 1) {
            state->CurrentState = State::Holding;
            continue;
        }
        if (state->CurrentState == State::Holding) {
            state->CurrentState = State::WaitUnload;
            state->UnloadTime = now + AutoReleaseTime;
            // The controller went with its parent, as when a music binding is destroyed. Nothing
            // is left to reuse, so the entry is dropped without the wait and the next request
            // loads afresh.
            if (!state->Controller) {
                InfoLine("[AudioMgr] 已删除资源，自动卸载 : " + name);
                RemoveState(name, state);
                state->CurrentState = State::Unloaded;
            }
        } else if (state->CurrentState == State::WaitUnload && now > state->UnloadTime) {
            InfoLine("[AudioMgr] 长时间无使用，自动卸载 : " + name);
            if (auto* controller = state->Controller.get()) host::Object::Destroy(&controller->sceneObject());
            RemoveState(name, state);
            // Tells a caller that still holds this state that it can no longer be used.
            state->CurrentState = State::Unloaded;
        }
    }
}

void AudioMgr::EnableMusic(bool enable) {
    if (Initialed) host::AudioController::EnableMusic(enable);
}

void AudioMgr::MuteSound(bool mute) {
    if (!Initialed) return;
    if (mute) {
        host::AudioController::SetCategoryVolume("SFX", 0);
        host::AudioController::SetCategoryVolume("UI", 0);
    }
    host::AudioController::MuteSound(mute);
}

// Returns 0 both for a silent category and when no controller exists; only the second case is
// logged.
float AudioMgr::GetMusicVolume() const {
    if (!host::AudioController::DoesInstanceExist()) {
        host::Log::Error("[AudioMgr][GetMusicVolume] AudioController 实例不存在");
        return 0;
    }
    return host::AudioController::GetCategoryVolume("Music");
}

void AudioMgr::SetMusicVolume(float val) {
    if (!host::AudioController::DoesInstanceExist()) {
        host::Log::Error("[AudioMgr][SetMusicVolume] AudioController 实例不存在");
        return;
    }
    host::AudioController::SetCategoryVolume("Music", val);
}

float AudioMgr::GetSFXSoundVolume() const {
    return host::AudioController::GetCategoryVolume("SFX");
}

void AudioMgr::SetSFXSoundVolume(float val) {
    host::AudioController::SetCategoryVolume("SFX", val);
}

float AudioMgr::GetUISoundVolume() const {
    return host::AudioController::GetCategoryVolume("UI");
}

void AudioMgr::SetUISoundVolume(float val) {
    host::AudioController::SetCategoryVolume("UI", val);
}

// Covers effects and interface sounds; the music volume is left alone.
void AudioMgr::SetSoundVolume(float val) {
    SetSFXSoundVolume(val);
    SetUISoundVolume(val);
}

}  // namespace resident
