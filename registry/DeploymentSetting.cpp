#include "registry/DeploymentSetting.h"

#include <optional>

#include "host/app/Application.h"
#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "registry/RecordJson.h"

namespace resident {

namespace {

std::optional<DeploymentSetting>& Cache() {
    static std::optional<DeploymentSetting> cache;
    return cache;
}

DeploymentSetting Load() {
    auto text = host::Application::ReadPackagedFile(DeploymentSetting::kPath);
    if (!text) {
        host::Log::Warning(std::string("[GameConfig] missing packaged ") + DeploymentSetting::kPath);
        return {};
    }
    try {
        return DeploymentSetting::FromJson(*text);
    } catch (const std::exception& e) {
        host::Log::Warning(std::string("[GameConfig] unreadable ") + DeploymentSetting::kPath + ": " + e.what());
        return {};
    }
}

}  // namespace

const DeploymentSetting& DeploymentSetting::Current() {
    auto& cache = Cache();
    if (!cache) cache = Load();
    return *cache;
}

DeploymentSetting DeploymentSetting::FromJson(std::string_view text) {
    const host::json::Document fields(text, kPath, kRecordJsonRules);
    DeploymentSetting setting;
    fields->Read("DownloadServerUrl", setting.DownloadServerUrl);
    fields->Read("GateServerUrl", setting.GateServerUrl);
    fields->Read("MossLogServer", setting.MossLogServer);
    fields->Read("AotKey", setting.AotKey);
    return setting;
}

void DeploymentSetting::Reload() { Cache().reset(); }

}  // namespace resident
