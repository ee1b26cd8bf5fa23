#include "sdk/SdkSettings.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "host/app/Application.h"
#include "host/log/Log.h"
#include "host/text/IgnoreCase.h"

namespace resident {

namespace {

std::optional<SdkSettings>& Cached() {
    static std::optional<SdkSettings> settings;
    return settings;
}

const nlohmann::json* Find(const nlohmann::json& json, std::string_view key) {
    for (auto it = json.begin(); it != json.end(); ++it)
        if (host::EqualsIgnoreCase(it.key(), key)) return &*it;
    return nullptr;
}

template <class T>
void Read(const nlohmann::json& json, std::string_view key, T& field) {
    const nlohmann::json* value = Find(json, key);
    if (!value || value->is_null()) return;
    try {
        field = value->get<T>();
    } catch (const nlohmann::json::exception&) {
        host::Log::Warning("[SdkSettings] " + std::string(key) + " has the wrong type; keeping the default");
    }
}

}  // namespace

SdkSettings SdkSettings::FromJson(std::string_view text) {
    SdkSettings settings;
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        host::Log::Warning("[SdkSettings] " + std::string(kPackagedFile) + " is not a JSON object; using the defaults");
        return settings;
    }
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
        cached = text ? FromJson(*text) : SdkSettings{};
    }
    return *cached;
}

void SdkSettings::Reset() { Cached().reset(); }

void SdkSettings::Set(SdkSettings settings) { Cached() = std::move(settings); }

}  // namespace resident
