#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/prefs/PreferenceStore.h"

namespace resident::host {

// The player's stored preferences, reached from anywhere while an engine runs.
// Values live in memory and are written by Save, by Close, and, when there are
// unsaved changes, when the engine shuts down or the process exits normally.
// Until Open binds a data folder the engine's facade uses a memory-only store
// (nothing is written, nothing is logged). Reading a key that holds another
// type gives the default, as reading a missing key does.
class Preferences {
public:
    // Binds the facade to "<dataDir>/prefs.json" and loads it. A store opened
    // earlier is closed (and saved) first; values set before the first Open,
    // in the memory store, are dropped.
    static void Open(const std::filesystem::path& dataDir);
    // Saves unsaved changes and goes back to a fresh memory store.
    static void Close();
    static bool isOpen();
    // The store behind the facade.
    static PreferenceStore& store();

    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Returns false (and logs) when the file could not be written.
    static bool Save();
};

}  // namespace resident::host
