/*
 * Hands out the per-deployment record from a cache held as an engine service, so a new engine
 * starts with nothing read. Current() compares the application's configuration number with the one
 * the cache was filled under, and calls Load() when they differ. Load() turns a missing file or a
 * parse exception into a warning and an empty record, which is then cached like a good one.
 */
#include "registry/DeploymentSetting.h"

#include <optional>

#include "host/app/Application.h"
#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "registry/RecordJson.h"

namespace resident {

namespace {

struct DeploymentState final : host::EngineService {
    explicit DeploymentState(host::Engine&) {}
    std::optional<DeploymentSetting> cache;
    std::uint64_t readUnder = 0;
};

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
    auto& state = host::Engine::Current().Service<DeploymentState>();
    const std::uint64_t configuration = host::Application::configuration();
    // Both counters can be 0 at the start, so the empty optional is what marks a first call.
    if (!state.cache || state.readUnder != configuration) {
        state.cache = Load();
        state.readUnder = configuration;
    }
    return *state.cache;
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

}  // namespace resident
