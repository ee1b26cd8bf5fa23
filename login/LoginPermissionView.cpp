#include "login/LoginPermissionView.h"

#include "core/GameStorage.h"
#include "host/app/Application.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneManager.h"

namespace resident {

void LoginPermissionView::RegisterType() {
    host::TypeRegistry::Register<LoginPermissionView>(kTypeName);
}

void LoginPermissionView::Awake() {
    // Only the presence of the key counts, whatever it holds.
    if (GameStorage::HasKey(kAgreedKey)) host::SceneManager::Current().LoadScene(kNextScene);
}

void LoginPermissionView::Quit() {
    host::Application::Quit();
}

void LoginPermissionView::Agree() {
    GameStorage::SetInt(kAgreedKey, 1);
    GameStorage::Save();
    host::SceneManager::Current().LoadScene(kNextScene);
}

void LoginPermissionView::OpenUrl(const std::string& url) {
    host::Application::OpenURL(url);
}

}  // namespace resident
