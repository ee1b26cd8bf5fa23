#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace resident {

// The accounts of the platform SDKs, read once from the packaged file
// kPackagedFile (again once the application is configured anew); every key
// missing there keeps the built-in default. None of these values is ever
// written to the log.
struct SdkSettings {
    static constexpr std::string_view kPackagedFile = "Configs/SdkSettings.json";

    // The analytics project and its receiver; without a receiver the events
    // stay in the event file until one is configured.
    std::string ThinkingAppId = "6d0b93f1a7c24e58b1f06a3d9e7c2b40";
    std::string ThinkingServerUrl;
    // The customer-service account.
    std::string QiYuAppKey = "4c7a1e90b3d25f68e0a9c4b71d3f2e56";
    std::int64_t QiYuWorkSheetId = 4938441;

    static const SdkSettings& Current();
    // Replaces the settings until the application is configured again (tests, tools).
    static void Set(SdkSettings settings);
    // The built-in defaults with the keys of a JSON text laid over them; keys ignore case.
    static SdkSettings FromJson(std::string_view text);
};

}  // namespace resident
