/*
 * Puts a named sprite on a UI image or sprite renderer once its load completes. SetSprite first
 * handles the cases that need no load, then starts a detached coroutine that awaits LoadSprite,
 * passes the handle's hold to the target's scene object through Hold, and sets the sprite. For UI
 * images, _curImageDic keeps the last requested name, and a finished load is applied only if its
 * name is still the one recorded there. Targets are kept as host::Ref, so one destroyed during the
 * wait is noticed afterwards.
 */
#include "resources/ResMgrExtension.h"

#include "crates/AssetTypes.h"
#include "host/graphics/SpriteRenderer.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/Task.h"
#include "host/ui/RawImage.h"
#include "host/ui/UIImage.h"
#include "registry/GameRegistry.h"
#include "resources/ResMgr.h"

namespace resident {

namespace {

bool IsEmptyName(const std::string& name) {
    return name.empty() || name == "empty";
}

host::Sprite* Placeholder() {
    auto* manager = GameRegistry::ResMgr.get();
    return manager ? manager->Empty.get() : nullptr;
}

// The sprite's hold goes on the target; sprites of view atlases are pinned
// to the resource manager for the rest of the process the first time.
void Hold(const crates::AssetHandlePtr& handle, host::SceneObject* target, const std::string& spName) {
    // The target takes its hold before the load's own reference is released, so the handle has a
    // holder throughout. A count of exactly 1 afterwards means the target is the sole holder, and
    // only then is a view atlas sprite pinned; the pin is a further hold, so later calls don't
    // repeat it while it lasts.
    handle->Require(target);
    handle->Release();
    auto* manager = GameRegistry::ResMgr.get();
    if (manager && handle->refCount() == 1 && manager->AssetNameToBundleUIAtlas->count(spName))
        handle->Require(&manager->sceneObject());
}

host::Task<crates::AssetHandlePtr> LoadSprite(const std::string& spName) {
    auto* manager = GameRegistry::ResMgr.get();
    if (!manager) co_return nullptr;
    auto load = manager->LoadAssetAsync(spName, crates::AssetTypes::Sprite());
    auto handle = co_await load;
    co_return handle;
}

}  // namespace

void ResMgrExtension::SetSprite(host::UIImage* image, const std::string& spName,
                                std::function<void(host::UIImage*)> onFinished) {
    if (!image || image->isDestroyed()) return;
    if (auto* current = image->sprite(); current && current->name() == spName) return;
    host::Ref<host::UIImage> target(image);
    // The name is recorded before the empty check, so that asking for "empty" also supersedes a
    // load still in flight.
    _curImageDic->insert_or_assign(ImageKey{target}, spName);
    if (IsEmptyName(spName)) {
        image->setSprite(Placeholder());
        return;
    }
    // The values go in as parameters rather than captures: the coroutine frame keeps its own
    // copies of parameters, while the lambda object is gone once this statement ends.
    [](host::Ref<host::UIImage> ref, std::string name, std::function<void(host::UIImage*)> done) -> host::Task<void> {
        auto load = LoadSprite(name);
        auto handle = co_await load;
        if (!handle) {
            host::Log::Warning("加载Sprite失败 : " + name);
            co_return;
        }
        // Nobody is left to take over the load's reference, so it is given back here.
        if (!ref) {
            handle->Release();
            co_return;
        }
        Hold(handle, &ref->sceneObject(), name);
        // If "a" is requested, then "b", and "a" finishes last, the table holds "b": the load of
        // "a" ends here, without setting its sprite or calling done.
        auto it = _curImageDic->find(ImageKey{ref});
        if (it == _curImageDic->end() || it->second != name) co_return;
        ref->setSprite(handle->GetAsset<host::Sprite>());
        if (done) done(ref.get());
    }(target, spName, std::move(onFinished))
                                                                                                        .Forget();
}

void ResMgrExtension::SetSprite(host::SpriteRenderer* image, const std::string& spName,
                                std::function<void(host::SpriteRenderer*)> onFinished) {
    if (!image || image->isDestroyed()) return;
    if (IsEmptyName(spName)) {
        image->setSprite(Placeholder());
        return;
    }
    // A sprite with the right name but no texture doesn't count as shown and is loaded again.
    if (auto* current = image->sprite(); current && current->name() == spName && current->texture()) return;
    [](host::Ref<host::SpriteRenderer> ref, std::string name,
       std::function<void(host::SpriteRenderer*)> done) -> host::Task<void> {
        auto load = LoadSprite(name);
        auto handle = co_await load;
        if (!handle) {
            host::Log::Error("加载Sprite失败 : " + name);
            co_return;
        }
        if (!ref) {
            handle->Release();
            co_return;
        }
        Hold(handle, &ref->sceneObject(), name);
        ref->setSprite(handle->GetAsset<host::Sprite>());
        if (done) done(ref.get());
    }(host::Ref<host::SpriteRenderer>(image), spName, std::move(onFinished))
                                                               .Forget();
}

void ResMgrExtension::SetEmpty(host::UIImage* image) {
    if (image) image->setSprite(Placeholder());
}

void ResMgrExtension::SetEmpty(host::SpriteRenderer* image) {
    if (image) image->setSprite(Placeholder());
}

void ResMgrExtension::SetEmpty(host::RawImage* image) {
    auto* manager = GameRegistry::ResMgr.get();
    if (image) image->setTexture(manager ? manager->EmptyTexture.get() : nullptr);
}

// Answers from the request table, not from the image, so the name may belong to a load that is
// still running or has failed.
std::optional<std::string> ResMgrExtension::GetCurrentSpriteName(host::UIImage* image) {
    if (!image) return std::nullopt;
    auto it = _curImageDic->find(ImageKey{host::Ref<host::UIImage>(image)});
    if (it == _curImageDic->end()) return std::nullopt;
    return it->second;
}

std::int32_t ResMgrExtension::CleanSpriteDic() {
    return static_cast<std::int32_t>(
        std::erase_if(_curImageDic.value(), [](const auto& entry) { return !entry.first.image.alive(); }));
}

}  // namespace resident
