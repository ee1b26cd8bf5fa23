/*
 * Serves the packaged filing settings from a copy held per engine. Current compares the
 * configuration number the copy was read under with the present one and calls Load when they
 * differ. Load turns a missing or malformed file into a warning and empty values, while FromJson
 * lets parse errors out to its caller.
 */
#include "login/FilingNoticeSetting.h"

#include <cstdint>
#include <exception>
#include <optional>

#include "host/app/Application.h"
#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"

namespace resident {

namespace {

struct FilingNoticeState final : host::EngineService {
    explicit FilingNoticeState(host::Engine&) {}
    std::optional<FilingNoticeSetting> cache;
    std::uint64_t readUnder = 0;
};

FilingNoticeSetting Load() {
    auto text = host::Application::ReadPackagedFile(FilingNoticeSetting::kPath);
    if (!text) {
        host::Log::Warning(std::string("[LoginView] missing packaged ").append(FilingNoticeSetting::kPath));
        return {};
    }
    try {
        return FilingNoticeSetting::FromJson(*text);
    } catch (const std::exception& e) {
        host::Log::Warning(std::string("[LoginView] unreadable ").append(FilingNoticeSetting::kPath) + ": " + e.what());
        return {};
    }
}

}  // namespace

const FilingNoticeSetting& FilingNoticeSetting::Current() {
    auto& state = host::Engine::Current().Service<FilingNoticeState>();
    const std::uint64_t configuration = host::Application::configuration();
    // A failed load is cached as well, so its warning comes once per configuration and not on
    // every call. The returned reference points into this cache, so a later reload changes the
    // values seen through it.
    if (!state.cache || state.readUnder != configuration) {
        state.cache = Load();
        state.readUnder = configuration;
    }
    return *state.cache;
}

FilingNoticeSetting FilingNoticeSetting::FromJson(std::string_view text) {
    const host::json::Document fields(text, kPath, {host::json::Keys::IgnoreCase, host::json::Null::Empty});
    FilingNoticeSetting setting;
    fields->Read("IosFilingNumber", setting.IosFilingNumber);
    fields->Read("AndroidFilingNumber", setting.AndroidFilingNumber);
    fields->Read("LookupUrl", setting.LookupUrl);
    return setting;
}

// The match is exact and case-sensitive, with both the underscore and the hyphen spelling
// accepted. A known channel whose number is empty still yields the bare prefix.
std::string FilingNoticeSetting::TextFor(std::string_view channelId) const {
    if (channelId == "ios_pt" || channelId == "ios-pt") return "备案号：" + IosFilingNumber;
    if (channelId == "android_pt" || channelId == "android-pt") return "备案号：" + AndroidFilingNumber;
    // "wx-minigame" and every other channel.
    return "";
}

}  // namespace resident
