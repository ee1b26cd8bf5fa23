#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/crypto/Ed25519.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"

namespace resident::crates {

enum class VerifyMode { Size, Hash };

// The values behind CratesSettings, kept by the running engine.
struct CratesSettingsState final : host::EngineService {
    explicit CratesSettingsState(host::Engine&) {}
    std::string customVersionFileName = "versions.json";
    VerifyMode verifyMode = VerifyMode::Hash;
    bool autoUpdate = false;
    std::string downloadURL;
    std::function<std::string(std::string_view fileName)> customURLBuilder;
    bool logEnabled = false;
    int downloadingMaxNumber = 4;
    int failedTryAgain = 3;
    std::filesystem::path cacheFolder;
    std::optional<host::crypto::Ed25519PublicKey> contentKey;
    std::optional<bool> allowRollback;
    std::function<std::optional<std::int64_t>(const std::filesystem::path&)> freeSpace;
};

// Package-wide settings, set by the start-up controller before the versions
// are initialised. Every engine starts with the defaults below.
struct CratesSettings {
    template <auto Member>
    using Slot = host::ServiceSlot<CratesSettingsState, Member>;

    // File name of the version file under the download address ("versions.json").
    static inline Slot<&CratesSettingsState::customVersionFileName> customVersionFileName;
    // By size: a cached file whose length matches is taken as it is. By
    // hash (the default): its digest is checked as well.
    static inline Slot<&CratesSettingsState::verifyMode> verifyMode;
    // Bundles that are missing or out of date are fetched when an asset of
    // them is loaded asynchronously (off by default).
    static inline Slot<&CratesSettingsState::autoUpdate> autoUpdate;
    static inline Slot<&CratesSettingsState::downloadURL> downloadURL;
    // File name -> URL; when empty the URL is downloadURL + "/" + name.
    static inline Slot<&CratesSettingsState::customURLBuilder> customURLBuilder;
    static inline Slot<&CratesSettingsState::logEnabled> logEnabled;
    // Files of one download in flight at once (4).
    static inline Slot<&CratesSettingsState::downloadingMaxNumber> downloadingMaxNumber;
    // Failed attempts a file of a download may have (3; negative counts as 0).
    static inline Slot<&CratesSettingsState::failedTryAgain> failedTryAgain;
    // Where versions, manifests and bundles are kept; empty means
    // "<persistent data>/Crates".
    static inline Slot<&CratesSettingsState::cacheFolder> cacheFolder;

    // The key the server's version file must be signed with; unset, the
    // application folder's GameMain.pub (the main logic's key) is read.
    static inline Slot<&CratesSettingsState::contentKey> contentKey;
    // Whether a version older (by time stamp) than the installed one may
    // replace it; unset, the application folder's Configs/ContentSetting.json
    // decides ({"AllowRollback": true}); without it, never.
    static inline Slot<&CratesSettingsState::allowRollback> allowRollback;
    static constexpr std::string_view kContentSettingFile = "Configs/ContentSetting.json";
    // Bytes free for an unprivileged writer on the file system of a folder,
    // none when unknown; unset, the system is asked (tests set a smaller disk).
    static inline Slot<&CratesSettingsState::freeSpace> freeSpace;

    static std::string UrlOf(std::string_view fileName);
    static std::optional<host::crypto::Ed25519PublicKey> ContentKey();
    static bool AllowRollback();
    // Free bytes where the cache lives, none when unknown.
    static std::optional<std::int64_t> CacheFreeBytes();
    static std::filesystem::path CacheFolder();
    // Writes "[Crates] " + message when the package's log is switched on.
    static void Log(std::string_view message);
};

}  // namespace resident::crates
