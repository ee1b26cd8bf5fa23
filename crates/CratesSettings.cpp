#include "crates/CratesSettings.h"

#include "host/app/Application.h"
#include "host/log/Log.h"

namespace resident::crates {

std::string CratesSettings::UrlOf(std::string_view fileName) {
    if (const auto& build = customURLBuilder.value()) return build(fileName);
    return downloadURL.value() + "/" + std::string(fileName);
}

std::filesystem::path CratesSettings::CacheFolder() {
    if (const auto& folder = cacheFolder.value(); !folder.empty()) return folder;
    return host::Application::persistentDataPath() / "Crates";
}

void CratesSettings::Log(std::string_view message) {
    if (logEnabled.value()) host::Log::Info("[Crates] " + std::string(message));
}

}  // namespace resident::crates
