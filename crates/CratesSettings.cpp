/*
 * Resolves the package's engine-held settings into usable values: a file's URL, the cache folder,
 * the signing key, the rollback choice and the free disk space. A value set by the start-up code
 * wins; otherwise the fallback comes from the application's folders, a packaged file or the file
 * system. Results are not kept here, so a later call follows a changed setting.
 */
#include "crates/CratesSettings.h"

#include <algorithm>
#include <cstdint>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/codeload/CodeLoader.h"
#include "host/json/JsonDocument.h"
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

std::optional<host::crypto::Ed25519PublicKey> CratesSettings::ContentKey() {
    if (const auto& key = contentKey.value()) return key;
    return host::codeload::CodeLoadPolicy::FromApplicationFolder().publicKey;
}

bool CratesSettings::AllowRollback() {
    if (const auto& allowed = allowRollback.value()) return *allowed;
    auto text = host::Application::ReadPackagedFile(kContentSettingFile);
    if (!text) return false;
    bool allowed = false;
    // A malformed setting file is logged and counts as a refusal, so it cannot switch rollback on.
    try {
        const host::json::Document setting(*text, std::string(kContentSettingFile));
        setting->Read("AllowRollback", allowed);
    } catch (const host::InvalidDataError& e) {
        host::Log::Error(std::string("[Crates] ") + e.what());
        return false;
    }
    return allowed;
}

std::optional<std::int64_t> CratesSettings::CacheFreeBytes() {
    const auto folder = CacheFolder();
    if (const auto& query = freeSpace.value()) return query(folder);
    std::error_code ec;
    // space() fails for a path that does not exist, so the folder is made first. Its ec is then
    // overwritten by space(), whose result alone decides.
    std::filesystem::create_directories(folder, ec);
    const auto space = std::filesystem::space(folder, ec);
    if (ec) return std::nullopt;
    // The count is unsigned; clamping keeps a huge value from turning negative.
    return static_cast<std::int64_t>(std::min<std::uintmax_t>(space.available, INT64_MAX));
}

void CratesSettings::Log(std::string_view message) {
    if (logEnabled.value()) host::Log::Info("[Crates] " + std::string(message));
}

}  // namespace resident::crates
