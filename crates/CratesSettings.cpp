#include "crates/CratesSettings.h"

#include "host/app/Application.h"
#include "host/log/Log.h"

namespace resident::crates {

std::string CratesSettings::UrlOf(std::string_view fileName) {
    if (customURLBuilder) return customURLBuilder(fileName);
    return downloadURL + "/" + std::string(fileName);
}

std::filesystem::path CratesSettings::CacheFolder() {
    if (!cacheFolder.empty()) return cacheFolder;
    return host::Application::persistentDataPath() / "Crates";
}

void CratesSettings::Log(std::string_view message) {
    if (logEnabled) host::Log::Info("[Crates] " + std::string(message));
}

}  // namespace resident::crates
