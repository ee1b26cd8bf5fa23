#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace resident {

// The player's persistent key-value preferences, as the resident layer and
// the main logic keep them. Getters answer the default for a missing key.
class GameStorage {
public:
    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes pending changes to persistent storage.
    static void Save();
};

}  // namespace resident
