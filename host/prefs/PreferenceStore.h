#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "host/prefs/AtomicFile.h"

namespace resident::host {

// A stored preference: a 32-bit integer, a float or a string.
using PreferenceValue = std::variant<std::int32_t, float, std::string>;

// The preferences of one data folder, held in memory and written to
// "<dataDir>/prefs.json" on Save. The file is JSON:
//
//   {"version": 1,
//    "entries": {"volume": {"t": "float", "v": 0.5},
//                "level":  {"t": "int",   "v": 3},
//                "name":   {"t": "string", "v": "玩家"}},
//    "rawEntries": [{"k": "<hex>", "t": "int", "v": 1}]}
//
// JSON text must be valid UTF-8, so the few values it cannot carry get another
// spelling: a string value that is not valid UTF-8 is stored as {"t":"string",
// "hex":"..."}, an entry whose key is not valid UTF-8 goes into "rawEntries"
// with its key in hexadecimal, and infinite or NaN floats are written as the
// strings "inf", "-inf" and "nan". Finite floats are written with the shortest
// text that reads back to the same bits.
//
// A file that cannot be understood is moved aside to
// "prefs.json.corrupt-<UTC timestamp>" and the store starts empty, so the
// player still starts and nothing is thrown away.
class PreferenceStore {
public:
    static constexpr std::string_view kFileName = "prefs.json";
    static constexpr int kFormatVersion = 1;

    // A store that lives in memory only; Save keeps nothing.
    PreferenceStore() = default;
    // Binds to "<dataDir>/prefs.json", creating the folder when missing, and loads it.
    explicit PreferenceStore(const std::filesystem::path& dataDir);

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    void Set(std::string_view key, PreferenceValue value);
    // The value under `key`, or null.
    const PreferenceValue* Find(std::string_view key) const;
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    // Returns whether there was such a key.
    bool Delete(std::string_view key);
    void Clear();
    std::size_t size() const { return entries_.size(); }
    const std::map<std::string, PreferenceValue, std::less<>>& entries() const { return entries_; }

    // True when the store has changes Save has not written yet.
    bool dirty() const { return dirty_; }
    bool persistent() const { return !file_.empty(); }
    // The bound file; empty for a memory store.
    const std::filesystem::path& file() const { return file_; }

    // Writes the file atomically. Returns false (and logs) when it could not;
    // the previous file is then unchanged.
    bool Save();

    std::string Serialize() const;
    // Replaces the content from file text; throws InvalidDataError when the text is not a store.
    void Deserialize(std::string_view text);

    // Called during Save; tests use it to end the process part-way.
    AtomicFile::StageHook saveHook;

private:
    void Load();
    void MoveCorruptFileAside(const std::string& reason);

    std::filesystem::path file_;
    std::map<std::string, PreferenceValue, std::less<>> entries_;
    bool dirty_ = false;
};

}  // namespace resident::host
