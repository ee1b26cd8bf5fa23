/*
 * Finds assets by name in a loaded index and turns them into handles, scene objects and views.
 * Initial loads the index and sets Initialized, which asynchronous loads wait for. A handle
 * returned to a caller is the caller's to release; the scene object and view loads instead tie it
 * to the new instance and then drop their own hold. View loads also record the generation counter,
 * the index pointer and the content version at their start, and cancel when one of them has
 * changed. Starting or cancelling a prefetch, reloading the index and destroying the manager raise
 * that counter.
 */
#include "resources/ResMgr.h"

#include <chrono>
#include <random>

#include "core/INotificationCentre.h"
#include "core/LogMgr.h"
#include "crates/AssetTypes.h"
#include "crates/Crates.h"
#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/log/Log.h"
#include "host/object/TemplateInstantiator.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "host/text/Format.h"
#include "host/time/Time.h"
#include "registry/GameConfig.h"
#include "registry/GameRegistry.h"
#include "registry/LocalLocalizeTool.h"
#include "resources/ResMgrExtension.h"
#include "resources/StartupViewTiming.h"

namespace resident {

namespace {

using Clock = std::chrono::steady_clock;

// Without a notification centre the message is dropped.
void PostNotify(std::string_view key, std::shared_ptr<NotifyTable> table) {
    if (GameRegistry::NC) GameRegistry::NC->Post(key, std::move(table));
}

// An empty name gives null silently, a missing file gives null with a warning.
std::unique_ptr<host::Texture2D> ReadPackagedPng(const std::string& file) {
    if (file.empty()) return nullptr;
    auto bytes = host::Application::ReadPackagedFile(file);
    if (!bytes) {
        host::Log::Warning("[ResMgr] missing packaged file " + file);
        return nullptr;
    }
    return host::Texture2D::FromPng(host::crypto::AsBytes(*bytes), file);
}

}  // namespace

// The fields read back as file names, while writing one loads the picture at once.
void ResMgr::RegisterType() {
    host::TypeRegistry::Register<ResMgr>("ResMgr")
        .Field(
            "Empty", [](const ResMgr& r) { return r.emptyFile(); },
            [](ResMgr& r, const std::string& file) { r.SetEmptyFile(file); })
        .Field(
            "EmptyTexture", [](const ResMgr& r) { return r.emptyTextureFile(); },
            [](ResMgr& r, const std::string& file) { r.SetEmptyTextureFile(file); });
}

std::int32_t ResMgr::CleanInterval() {
    return GameConfig::Budget_ResMgr_CleanInterval;
}

void ResMgr::SetEmptyFile(const std::string& packagedPng) {
    emptyFile_ = packagedPng;
    builtinSpriteTexture_ = ReadPackagedPng(packagedPng);
    if (!builtinSpriteTexture_) return;
    const auto w = static_cast<float>(builtinSpriteTexture_->image().width);
    const auto h = static_cast<float>(builtinSpriteTexture_->image().height);
    // The sprite refers to the texture by plain pointer, so the texture has to outlive it. The
    // rectangle covers the whole picture: 64 by 32 pixels gives {0, 0, 64, 32}.
    builtinEmpty_ = std::make_unique<host::Sprite>("Empty", builtinSpriteTexture_.get(), host::SpriteRect{0, 0, w, h});
    Empty = builtinEmpty_.get();
}

// EmptyTexture becomes null when the file cannot be read.
void ResMgr::SetEmptyTextureFile(const std::string& packagedPng) {
    emptyTextureFile_ = packagedPng;
    builtinEmptyTexture_ = ReadPackagedPng(packagedPng);
    EmptyTexture = builtinEmptyTexture_.get();
}

// Joins three values into one text so that a single comparison notices a change in any of them.
std::string ResMgr::ViewResourceVersion() {
    return host::Format("{0}|{1}|{2}", crates::Crates::ManifestsVersion(), crates::Crates::VersionTimestamp(),
                        crates::Crates::RuntimeVersionFileName());
}

host::Task<bool> ResMgr::Initial() {
    host::Log::Info("[ResMgr] Initial");
    LogMgr::LogTimeToLocalServer("ResMgr Initial Start");
    host::Ref<ResMgr> self(this);
    auto load = LoadAssetList();
    const bool result = co_await load;
    LogMgr::LogTimeToLocalServer("ResMgr Initial Finished");
    host::Log::Info(host::Format("[ResMgr] Initial Finished {0}", result ? "True" : "False"));
    // Setting this lets the waiting loads go on. After a failed list load it is left as it was,
    // and they keep waiting.
    if (result && self) Initialized = true;
    co_return result;
}

void ResMgr::PostListProgress(float progress) {
    PostNotify(
        GameRegistry::LoadNotify,
        NotifyTable::Make(
            {{std::string(GameRegistry::LoadNotify_Key), std::string(GameRegistry::LoadNotify_Key_InitialResMgr)},
             {std::string(GameRegistry::LoadNotify_Msg),
              LocalLocalizeTool::GetLocalTranslate("加载数据列表") + host::Format("{0:P2}", progress)},
             {std::string(GameRegistry::LoadNotify_Progress), progress}}));
}

// Raising the generation first cancels view loads that began on the old list. True means that a
// new list was adopted; a failed load, a missing text or a destroyed manager gives false.
host::Task<bool> ResMgr::LoadAssetList() {
    ++_viewLoadGeneration;
    ReleasePrefetch(_viewPrefetch);
    host::Ref<ResMgr> self(this);
    auto handle = crates::Crates::LoadAssetAsync(std::string(AssetListPath), crates::AssetTypes::Text());
    // Progress runs beside the load and is not awaited, so the callback checks for itself that the
    // manager still exists.
    GameRegistry::CatchProgress(handle, [self](float p) {
        if (self) self->PostListProgress(p);
    }).Forget();
    auto loaded = handle->Completion();
    co_await loaded;
    if (handle->status() == crates::HandleStatus::Failed) {
        handle->Release();
        co_return false;
    }
    auto* text = handle->GetAsset<crates::TextAsset>();
    if (!text || !self) {
        handle->Release();
        co_return false;
    }
    bool adopted = false;
    // The bytes belong to the text asset, so the handle stays held until they have been read, and
    // is given back even when reading throws.
    try {
        adopted = AdoptAssetList(text->bytes());
    } catch (...) {
        handle->Release();
        throw;
    }
    handle->Release();
    co_return adopted;
}

bool ResMgr::AdoptAssetList(host::crypto::ByteSpan bytes) {
    auto read = AssetIndex::Read(bytes);
    // "No list" is not an empty list: the content is missing its index, and
    // starting on nothing would only fail later, one asset at a time.
    if (!read) {
        host::Log::Error(host::Format("[ResMgr] {0} holds no list", AssetListPath));
        return false;
    }
    // Each adoption makes a new index object instead of changing the old one, which is why view
    // loads can detect a new list by comparing pointers.
    auto index = std::make_shared<const AssetInfoList::Index>(std::move(*read));
    // Built from the new index before that is moved into place, so if this throws, the old list
    // stays in use.
    AssetNameToBundleUIAtlas = std::make_shared<const AssetInfoList::Index>(index->OnlyUIAtlas());
    AssetNameToBundle = std::move(index);
    return true;
}

bool ResMgr::CheckExist(std::string_view key) const {
    return AssetNameToBundle->count(key) > 0;
}

// An unknown name gives an empty string.
std::string ResMgr::GetAssetFullPath(std::string_view path) const {
    auto entry = AssetNameToBundle->Find(path);
    return entry ? entry->FullPath() : std::string();
}

// Does not wait for Initialized: called too early, it logs and returns null. The caller must
// release the handle it gets.
ResMgr::AssetHandle ResMgr::LoadAsset(const std::string& path, crates::AssetType type) {
    if (!Initialized) {
        host::Log::Error("ResMgr 没有初始化");
        return nullptr;
    }
    auto entry = AssetNameToBundle->Find(path);
    if (!entry) return nullptr;
    auto handle = crates::Crates::LoadAsset(entry->FullPath(), type);
    if (!handle) return nullptr;
    // An asset of another type is released here and reported as null, so a returned handle has the
    // requested type.
    if (type.Matches(handle->assetObject())) return handle;
    handle->Release();
    return nullptr;
}

// The first sight of a handle records the index and version it was loaded under and passes. If the
// same handle comes back later, it passes only while both are unchanged, which refuses one kept
// over from earlier content.
bool ResMgr::PassesViewIdentity(const AssetHandle& handle) {
    // Entries are keyed by address, and a new handle may get the address of a destroyed one.
    // Clearing dead entries first keeps it from inheriting the old identity.
    std::erase_if(_viewResourceIdentities, [](const auto& entry) { return entry.second.handle.expired(); });
    const std::string version = ViewResourceVersion();
    auto it = _viewResourceIdentities.find(handle.get());
    if (it == _viewResourceIdentities.end()) {
        _viewResourceIdentities.emplace(handle.get(), IdentityEntry{handle, {AssetNameToBundle, version}});
        return true;
    }
    return it->second.identity.AssetIndex == AssetNameToBundle && it->second.identity.Version == version;
}

// Null covers a destroyed manager, an unknown name, a missing handle, a main view from other
// content and a wrong type. Otherwise the caller owns the handle.
host::Task<ResMgr::AssetHandle> ResMgr::LoadAssetAsync(std::string path, crates::AssetType type, Progress onLoading) {
    host::Ref<ResMgr> self(this);
    // Self is tested before Initialized in each round, because the manager may be destroyed during
    // the wait and Initialized is its member.
    while (self && !Initialized) {
        auto poll = host::Delay(0.01, host::TimeBase::Realtime);
        co_await poll;
    }
    if (!self) co_return nullptr;
    if (GameRegistry::CheckLogLevel(GameLogLevel::Info)) host::Log::Info("[ResMgr] start Load Asset " + path);
    const auto started = Clock::now();
    auto entry = AssetNameToBundle->Find(path);
    if (!entry) {
        host::Log::Warning("没有找到资源 : " + path + " , 需要区分大小写");
        co_return nullptr;
    }
    const AssetInfo info = entry->Info();
    auto handle = crates::Crates::LoadAssetAsync(info.FullPath(), type);
    if (!handle) co_return nullptr;
    // Checked before waiting for completion, so a refused handle is given back at once.
    if (StartupViewTiming::IsMainView(info.Name.value_or("")) && !PassesViewIdentity(handle)) {
        handle->Release();
        co_return nullptr;
    }
    if (onLoading) GameRegistry::CatchProgress(handle, onLoading).Forget();
    auto loaded = handle->Completion();
    co_await loaded;
    const std::string loadedKey = "ResMgr." + path;
    // The delay and the timing log apply to the first load of a path; once marked, later loads
    // skip both.
    if (!GameConfig::SimulateBadNetwork_IsLoaded(loadedKey)) {
        if (host::Application::isEditor() && GameConfig::SimulateBadNetwork()) {
            static std::mt19937 random(std::random_device{}());
            // The distribution includes both ends, so the maximum is lowered by one: limits of 100
            // and 300 give 100 to 299 milliseconds. A draw of 250 waits 0.25 seconds.
            std::uniform_int_distribution<int> latency(GameConfig::SimulateBadNetwork_Latency_Min,
                                                       GameConfig::SimulateBadNetwork_Latency_Max - 1);
            auto latencyWait = host::Delay(latency(random) / 1000.0, host::TimeBase::Realtime);
            co_await latencyWait;
        }
        GameConfig::SimulateBadNetwork_MarkLoaded(loadedKey);
        if (GameRegistry::CheckLogLevel(GameLogLevel::Info)) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
            host::Log::Info(host::Format("[ResMgr][{0}ms] Load Asset {1}", static_cast<std::int64_t>(ms), path));
        }
    }
    if (type.Matches(handle->assetObject())) co_return handle;
    handle->Release();
    co_return nullptr;
}

namespace {

// Takes over the caller's hold on the handle and gives it up on each way out, so the caller must
// not release it again.
host::SceneObject* InstantiateHeld(const crates::AssetHandlePtr& handle) {
    auto* objectTemplate = handle->GetAsset<host::ObjectTemplate>();
    host::SceneObject* instance = nullptr;
    try {
        instance = objectTemplate ? host::Instantiate(*objectTemplate) : nullptr;
    } catch (...) {
        // A template naming a type nobody registered yet must not keep its asset loaded.
        handle->Release();
        throw;
    }
    // Require comes before Release so that the asset is still held when the instance takes its own
    // hold.
    if (instance) handle->Require(instance);
    handle->Release();
    return instance;
}

}  // namespace

// The callback runs after a failed load too, with null, and the failure is not logged here.
host::Task<void> ResMgr::LoadSceneObjectAsync(std::string path, std::function<void(host::SceneObject*)> callback) {
    auto load = LoadAssetAsync(path, crates::AssetTypes::Template());
    auto handle = co_await load;
    host::SceneObject* instance = handle ? InstantiateHeld(handle) : nullptr;
    if (callback) callback(instance);
}

host::Task<host::SceneObject*> ResMgr::LoadSceneObjectAsync(std::string path) {
    auto load = LoadAssetAsync(path, crates::AssetTypes::Template());
    auto handle = co_await load;
    if (!handle) {
        host::Log::Error("加载物体失败 : " + path);
        co_return nullptr;
    }
    co_return InstantiateHeld(handle);
}

// Starts the load and returns at once. If no handle arrives, the failure is logged and onCreated
// is not called.
void ResMgr::LoadSceneObject(std::string path, std::function<void(host::SceneObject*)> onCreated) {
    // Everything is passed as parameters, which the coroutine keeps in its own frame. Captures
    // would live in the lambda object, which is gone after this statement while the load still
    // runs.
    [](ResMgr* self, std::string p, std::function<void(host::SceneObject*)> done) -> host::Task<void> {
        auto load = self->LoadAssetAsync(p, crates::AssetTypes::Template());
        auto handle = co_await load;
        if (!handle) {
            host::Log::Error("加载物体失败 : " + p);
            co_return;
        }
        host::SceneObject* instance = InstantiateHeld(handle);
        if (done) done(instance);
    }(this, std::move(path), std::move(onCreated))
                                                                                         .Forget();
}

// Counts the load as pending for WaitForViewLoadsIdle. The count goes down after success and after
// an exception, unless the manager no longer exists.
host::Task<void> ResMgr::LoadViewAsync(std::string view, std::function<void(host::SceneObject*)> onResult) {
    host::Ref<ResMgr> self(this);
    ++_pendingViewLoads;
    try {
        auto load = LoadView(std::move(view), std::move(onResult));
        co_await load;
    } catch (...) {
        if (self) --_pendingViewLoads;
        throw;
    }
    if (self) --_pendingViewLoads;
}

host::Task<void> ResMgr::WaitForViewLoadsIdle() {
    host::Ref<ResMgr> self(this);
    // Gives way once before the first look at the counter, even when nothing is pending.
    auto first = host::Yield();
    co_await first;
    while (self && _pendingViewLoads != 0) {
        auto frame = host::NextFrame();
        co_await frame;
    }
}

// One LoadView call: the content it began against and the prefetch it may use.
struct ResMgr::ViewLoad {
    host::Ref<ResMgr> self;
    std::int32_t generation;
    std::shared_ptr<const AssetInfoList::Index> index;
    std::string version;
    std::string view;
    std::shared_ptr<ViewAssetPrefetch> prefetch;

    // Self comes first because the other tests read its members. A load begun at generation 3
    // stops being current as soon as PrefetchView raises the counter to 4, even if list and
    // version are the same.
    bool IsCurrent() const {
        return self && self->_viewLoadGeneration == generation && self->AssetNameToBundle == index &&
               ViewResourceVersion() == version;
    }
    // Goes through the manager so that its _viewPrefetch is cleared too, and disposes directly
    // when the manager is gone. The reset makes a second call do nothing.
    void ReleasePrefetch() {
        if (prefetch && self)
            self->ReleasePrefetch(prefetch);
        else if (prefetch)
            prefetch->Dispose();
        prefetch.reset();
    }
    [[noreturn]] void Cancel() {
        ReleasePrefetch();
        throw host::OperationCanceledError();
    }
    void CancelUnlessCurrent() {
        if (!IsCurrent()) Cancel();
    }
    Progress ProgressReporter() const {
        // Copies the values it needs instead of this, since progress may still arrive after the
        // ViewLoad is gone. Reports for an outdated generation or list are dropped.
        return [self = self, generation = generation, index = index, view = view](float value) {
            if (!self || self->_viewLoadGeneration != generation || self->AssetNameToBundle != index) return;
            PostNotify("NC_Loading",
                       NotifyTable::Make({{"asset", view}, {"msg", std::string("加载界面")}, {"progress", value}}));
        };
    }
};

// A cancelled or failed load throws and onResult is not called.
host::Task<void> ResMgr::LoadView(std::string view, std::function<void(host::SceneObject*)> onResult) {
    host::Ref<ResMgr> self(this);
    // Read before the wait, so a change during it is noticed. A view asked for while the list is
    // loading goes on afterwards, but one asked for before LoadAssetList starts is cancelled.
    const std::int32_t generation = _viewLoadGeneration;
    auto initialized = WaitUntilInitialized(generation);
    co_await initialized;
    // Index and version are taken after the wait, when the list is in place.
    ViewLoad load{self, generation, AssetNameToBundle, ViewResourceVersion(), std::move(view), nullptr};
    load.prefetch = PrefetchFor(load.view);
    auto fetch = LoadViewTemplate(load);
    AssetHandle handle = co_await fetch;
    host::SceneObject* instance = InstantiateView(handle, load);
    if (onResult) onResult(instance);
}

host::Task<void> ResMgr::WaitUntilInitialized(std::int32_t generation) {
    host::Ref<ResMgr> self(this);
    while (!Initialized) {
        if (!self || _viewLoadGeneration != generation) throw host::OperationCanceledError();
        auto poll = host::Delay(0.1, host::TimeBase::Realtime);
        co_await poll;
        // The loop condition reads a member next, so the manager must be known to exist before
        // going round again.
        if (!self) throw host::OperationCanceledError();
    }
}

// An outdated prefetch is disposed, while a current one for another view stays in place and is
// just not used. Full paths are compared, not the names asked for.
std::shared_ptr<ViewAssetPrefetch> ResMgr::PrefetchFor(const std::string& view) {
    std::shared_ptr<ViewAssetPrefetch> prefetch = _viewPrefetch;
    if (!prefetch) return nullptr;
    if (!prefetch->IsCurrent()) {
        ReleasePrefetch(prefetch);
        return nullptr;
    }
    if (prefetch->FullPath != GetAssetFullPath(view)) return nullptr;
    return prefetch;
}

// The view's template, with a second try one frame after a failed first.
host::Task<ResMgr::AssetHandle> ResMgr::LoadViewTemplate(ViewLoad& load) {
    AssetHandle handle;
    for (int attempt = 0; attempt < 2 && !handle; ++attempt) {
        load.CancelUnlessCurrent();
        if (attempt > 0) {
            auto frame = host::NextFrame();
            co_await frame;
            // Checked again because the content may have changed during the frame.
            load.CancelUnlessCurrent();
        }
        auto fetch = LoadAssetAsync(load.view, crates::AssetTypes::Template(), load.ProgressReporter());
        handle = co_await fetch;
    }
    // The fetch itself waits, so even a successful one may have ended on outdated content. Its
    // handle is released before cancelling.
    if (!load.IsCurrent()) {
        if (handle) handle->Release();
        load.Cancel();
    }
    if (!handle) {
        load.ReleasePrefetch();
        // Two tries without a handle end in this error, which callers can tell from the
        // cancellation error.
        throw host::InvalidOperationError("加载界面失败：" + load.view);
    }
    co_return handle;
}

// The instance holds the template's handle and the prefetched dependencies;
// the load's own holds go either way.
host::SceneObject* ResMgr::InstantiateView(const AssetHandle& handle, ViewLoad& load) {
    // Declared outside the try so that the handler can destroy an instance whose later steps
    // threw.
    host::SceneObject* instance = nullptr;
    try {
        instance = host::Instantiate(*handle->GetAsset<host::ObjectTemplate>());
        // The instance takes its holds on the template and the dependencies before the load's own
        // are released below, so neither is left unheld in between.
        handle->Require(instance);
        if (load.prefetch) load.prefetch->RequireDependencies(instance);
    } catch (...) {
        handle->Release();
        load.ReleasePrefetch();
        if (instance) host::Object::Destroy(instance);
        throw;
    }
    handle->Release();
    load.ReleasePrefetch();
    return instance;
}

// Also cancels view loads in progress by raising the generation. Before the manager is initialized
// it does no more than that and drop the old prefetch.
void ResMgr::PrefetchView(std::string resourceName, Kestrel::Utility::Tools::StartupLoadQueue queue,
                          std::function<bool()> isLoginCurrent, SpriteDependencies spriteDependencies) {
    ++_viewLoadGeneration;
    ReleasePrefetch(_viewPrefetch);
    if (!Initialized) return;
    host::Ref<ResMgr> self(this);
    const auto index = AssetNameToBundle;
    const std::string version = ViewResourceVersion();
    auto prefetch = std::make_shared<ViewAssetPrefetch>(
        resourceName, GetAssetFullPath(resourceName), [self, index, version, isLoginCurrent] {
            // The prefetch stays valid while list, version and login are those it began with. An
            // empty isLoginCurrent makes it outdated from the start.
            return self && self->AssetNameToBundle == index && ViewResourceVersion() == version && isLoginCurrent &&
                   isLoginCurrent();
        });
    // Set before the queued load has run, so LoadView can already pick up a prefetch that is still
    // waiting or loading.
    _viewPrefetch = prefetch;
    queue
        .Enqueue([self, prefetch, resourceName, spriteDependencies]() -> host::Task<void> {
            // Stays empty when the caller gave no spriteDependencies. Otherwise it derives the
            // sprite names from the loaded template.
            ViewAssetPrefetch::DependencyNames names;
            if (spriteDependencies)
                names = [spriteDependencies](const crates::AssetHandlePtr& handle) {
                    auto* objectTemplate = handle->GetAsset<host::ObjectTemplate>();
                    return objectTemplate ? spriteDependencies(*objectTemplate) : std::vector<std::string>{};
                };
            // Load receives the way to fetch the template, the names it depends on and the way to
            // fetch one sprite. Both fetches give null once the manager is gone, as the queue may
            // reach them late.
            return prefetch->Load(
                [self, resourceName]() -> host::Task<crates::AssetHandlePtr> {
                    if (!self) co_return nullptr;
                    auto load = self->LoadAssetAsync(resourceName, crates::AssetTypes::Template());
                    auto handle = co_await load;
                    co_return handle;
                },
                names,
                [self](const std::string& name) -> host::Task<crates::AssetHandlePtr> {
                    if (!self) co_return nullptr;
                    auto load = self->LoadAssetAsync(name, crates::AssetTypes::Sprite());
                    auto handle = co_await load;
                    co_return handle;
                });
        })
        .Forget();
}

// Besides dropping the prefetch, this cancels view loads that are in progress.
void ResMgr::CancelViewPrefetch() {
    ++_viewLoadGeneration;
    ReleasePrefetch(_viewPrefetch);
}

void ResMgr::ReleasePrefetch(const std::shared_ptr<ViewAssetPrefetch>& prefetch) {
    if (!prefetch) return;
    // The argument may be a reference to _viewPrefetch itself, which the next line empties. The
    // copy keeps the object reachable for Dispose.
    auto keep = prefetch;
    if (_viewPrefetch == keep) _viewPrefetch.reset();
    keep->Dispose();
}

void ResMgr::Update() {
    const float now = host::Time::time();
    // With an interval of 30 and the last pass at 60, the next comes in the first frame after 90.
    // The interval is read anew each time, so a changed setting takes effect without a restart.
    if (now - _lastCleanTime <= static_cast<float>(CleanInterval())) return;
    _lastCleanTime = now;
    const std::int32_t removed = ResMgrExtension::CleanSpriteDic();
    if (removed > 0) host::Log::Warning(host::Format("[ResMgr] Clean {0}", removed));
}

// The raised generation and the dropped prefetch make view loads still in progress cancel at their
// next check.
void ResMgr::OnDestroy() {
    ++_viewLoadGeneration;
    ReleasePrefetch(_viewPrefetch);
}

}  // namespace resident
