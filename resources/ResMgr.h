#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crates/AssetHandle.h"
#include "crates/AssetType.h"
#include "downloads/StartupLoadQueue.h"
#include "host/graphics/Sprite.h"
#include "host/graphics/Texture2D.h"
#include "host/scene/Component.h"
#include "host/tasks/Task.h"
#include "resources/AssetInfoList.h"
#include "resources/ViewAssetPrefetch.h"
#include "resources/ViewResourceIdentity.h"

namespace resident {

namespace host {
class ObjectTemplate;
class SceneObject;
}  // namespace host

// Loads content by the short names code uses: the asset list maps them to
// full asset paths inside the package's bundles.
class ResMgr final : public host::Component {
public:
    static constexpr std::string_view AssetListPath = "Assets/zPak/Main/AssetInfosBin.bytes";
    using Progress = std::function<void(float)>;
    using AssetHandle = crates::AssetHandlePtr;

    // Registers the component type "ResMgr" with its template fields.
    static void RegisterType();
    static std::int32_t CleanInterval();

    bool Initialized = false;
    host::Ref<host::Sprite> Empty;
    host::Ref<host::Texture2D> EmptyTexture;
    float _lastCleanTime = 0;
    std::shared_ptr<const AssetInfoList::Index> AssetNameToBundle = std::make_shared<AssetInfoList::Index>();
    std::shared_ptr<const AssetInfoList::Index> AssetNameToBundleUIAtlas = std::make_shared<AssetInfoList::Index>();
    std::shared_ptr<ViewAssetPrefetch> _viewPrefetch;
    std::int32_t _viewLoadGeneration = 0;
    std::int32_t _pendingViewLoads = 0;

    host::Task<bool> Initial();
    // Replaces the index with the list in `bytes`. False when the bytes say
    // "no list"; throws host::InvalidDataError for a fault of the list. Either
    // way the index in place stays as it was.
    bool AdoptAssetList(host::crypto::ByteSpan bytes);
    bool CheckExist(std::string_view key) const;
    std::string GetAssetFullPath(std::string_view path) const;

    AssetHandle LoadAsset(const std::string& path, crates::AssetType type);
    host::Task<AssetHandle> LoadAssetAsync(std::string path, crates::AssetType type, Progress onLoading = {});

    host::Task<void> LoadSceneObjectAsync(std::string path, std::function<void(host::SceneObject*)> callback);
    host::Task<host::SceneObject*> LoadSceneObjectAsync(std::string path);
    void LoadSceneObject(std::string path, std::function<void(host::SceneObject*)> onCreated);

    host::Task<void> LoadViewAsync(std::string view, std::function<void(host::SceneObject*)> onResult);
    host::Task<void> WaitForViewLoadsIdle();

    using SpriteDependencies = std::function<std::vector<std::string>(const host::ObjectTemplate&)>;
    void PrefetchView(std::string resourceName, Kestrel::Utility::Tools::StartupLoadQueue queue,
                      std::function<bool()> isLoginCurrent, SpriteDependencies spriteDependencies = {});
    void CancelViewPrefetch();

    // "{manifests version}|{version timestamp}|{runtime version file name}"
    static std::string ViewResourceVersion();

    // Template fields: packaged PNG files for the placeholders.
    void SetEmptyFile(const std::string& packagedPng);
    void SetEmptyTextureFile(const std::string& packagedPng);
    const std::string& emptyFile() const { return emptyFile_; }
    const std::string& emptyTextureFile() const { return emptyTextureFile_; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    host::Task<bool> LoadAssetList();
    struct ViewLoad;
    host::Task<void> LoadView(std::string view, std::function<void(host::SceneObject*)> onResult);
    host::Task<void> WaitUntilInitialized(std::int32_t generation);
    std::shared_ptr<ViewAssetPrefetch> PrefetchFor(const std::string& view);
    host::Task<AssetHandle> LoadViewTemplate(ViewLoad& load);
    static host::SceneObject* InstantiateView(const AssetHandle& handle, ViewLoad& load);
    void ReleasePrefetch(const std::shared_ptr<ViewAssetPrefetch>& prefetch);
    bool PassesViewIdentity(const AssetHandle& handle);
    void PostListProgress(float progress);

    struct IdentityEntry {
        std::weak_ptr<crates::AssetHandle> handle;
        ViewResourceIdentity identity;
    };
    std::map<const crates::AssetHandle*, IdentityEntry> _viewResourceIdentities;
    std::unique_ptr<host::Texture2D> builtinEmptyTexture_;
    std::unique_ptr<host::Texture2D> builtinSpriteTexture_;
    std::unique_ptr<host::Sprite> builtinEmpty_;
    std::string emptyFile_;
    std::string emptyTextureFile_;
};

}  // namespace resident
