/*
 * Forwards each preference call to host::Preferences and keeps no state of its own. Keys go
 * through unchanged, without a prefix, so all callers share one set of names and must avoid
 * clashes themselves. Setting a value does not call Save, so a caller that needs pending changes
 * written at a given moment must call it.
 */
#include "core/GameStorage.h"

#include "host/prefs/Preferences.h"

namespace resident {

void GameStorage::SetInt(std::string_view key, std::int32_t value) {
    host::Preferences::SetInt(key, value);
}

std::int32_t GameStorage::GetInt(std::string_view key, std::int32_t defaultValue) {
    return host::Preferences::GetInt(key, defaultValue);
}

void GameStorage::SetString(std::string_view key, std::string_view value) {
    // Builds an owned string from the view, which need not be null-terminated.
    host::Preferences::SetString(key, std::string(value));
}

std::string GameStorage::GetString(std::string_view key, std::string_view defaultValue) {
    return host::Preferences::GetString(key, defaultValue);
}

void GameStorage::SetFloat(std::string_view key, float value) {
    host::Preferences::SetFloat(key, value);
}

float GameStorage::GetFloat(std::string_view key, float defaultValue) {
    return host::Preferences::GetFloat(key, defaultValue);
}

bool GameStorage::HasKey(std::string_view key) {
    return host::Preferences::HasKey(key);
}

void GameStorage::DeleteKey(std::string_view key) {
    host::Preferences::DeleteKey(key);
}

void GameStorage::DeleteAll() {
    host::Preferences::DeleteAll();
}

// A failed write is already logged by the store; callers have nothing to add.
void GameStorage::Save() {
    host::Preferences::Save();
}

}  // namespace resident
