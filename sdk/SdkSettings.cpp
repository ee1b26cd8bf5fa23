/*
 * Supplies the SDK account settings, cached in an engine service. Current reads and parses the
 * packaged file on first use, while Set puts a value straight into the cache. Both go through
 * Cached, which drops settings read under an earlier application configuration.
 */
#include "sdk/SdkSettings.h"

#include <optional>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/json/JsonParse.h"
#include "host/json/JsonReader.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"

namespace resident {

namespace {

// The settings the engine read, and the application configuration they were read under.
struct SdkSettingsState final : host::EngineService {
    explicit SdkSettingsState(host::Engine&) {}
    std::optional<SdkSettings> settings;
    std::uint64_t readUnder = 0;
};

std::optional<SdkSettings>& Cached() {
    auto& state = host::Engine::Current().Service<SdkSettingsState>();
    const std::uint64_t configuration = host::Application::configuration();
    // A changed configuration number empties the cache, so the next Current reads the file again.
    if (state.readUnder != configuration) {
        state.settings.reset();
        state.readUnder = configuration;
    }
    return state.settings;
}

// Keys ignore case as in the configuration records; null keeps the default.
constexpr host::json::Rules kRules{host::json::Keys::IgnoreCase, host::json::Null::Missing,
                                   host::json::Integers::WholeFloats};

// Each key is read on its own, so a wrong type costs only that key: a bad QiYuWorkSheetId still
// leaves a valid QiYuAppKey in force.
template <class T>
void Read(const host::json::Reader& json, std::string_view key, T& field) {
    try {
        json.Read(key, field);
    } catch (const host::InvalidDataError&) {
        host::Log::Warning("[SdkSettings] " + std::string(key) + " has the wrong type; keeping the default");
    }
}

}  // namespace

SdkSettings SdkSettings::FromJson(std::string_view text) {
    SdkSettings settings;
    auto parsed = host::json::TryParse(text);
    // Valid JSON that is not an object, such as an array, is treated like unreadable text.
    if (!parsed || !parsed->is_object()) {
        host::Log::Warning("[SdkSettings] " + std::string(kPackagedFile) + " is not a JSON object; using the defaults");
        return settings;
    }
    const host::json::Reader json(*parsed, kPackagedFile, kRules);
    Read(json, "ThinkingAppId", settings.ThinkingAppId);
    Read(json, "ThinkingServerUrl", settings.ThinkingServerUrl);
    Read(json, "QiYuAppKey", settings.QiYuAppKey);
    Read(json, "QiYuWorkSheetId", settings.QiYuWorkSheetId);
    return settings;
}

const SdkSettings& SdkSettings::Current() {
    auto& cached = Cached();
    if (!cached) {
        auto text = host::Application::ReadPackagedFile(kPackagedFile);
        // A missing file caches the defaults too, so it is not looked for again under the same
        // configuration. The returned reference points into the cache, so callers should not keep
        // it across a Set or a new configuration.
        cached = text ? FromJson(*text) : SdkSettings{};
    }
    return *cached;
}

void SdkSettings::Set(SdkSettings settings) {
    // Cached first records the current configuration; otherwise the next Current would discard the
    // value set here.
    Cached() = std::move(settings);
}

}  // namespace resident
