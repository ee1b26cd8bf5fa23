/*
 * Holds preferences in a map and turns them into JSON text and back. Construction with a folder
 * binds the path and loads: leftover temporary files are removed, the text is read and decoded,
 * and text that fails to decode is renamed aside. Edits change the map and set dirty_; Save
 * encodes the whole map, hands it to AtomicFile and clears dirty_ on success. The encoding and
 * decoding helpers form pairs, so a new spelling in one needs support in its partner.
 */
#include "host/prefs/PreferenceStore.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "host/Errors.h"
#include "host/crypto/Bytes.h"
#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "host/text/Utf8.h"

namespace resident::host {
namespace {

using Json = nlohmann::json;

std::string ToHex(std::string_view bytes) {
    return crypto::ToHex(crypto::AsBytes(bytes));
}

std::string FromHex(const json::Reader& hex) {
    crypto::ByteVector bytes;
    if (!crypto::TryFromHex(hex.As<std::string>(), bytes))
        hex.Fail(json::Expected("hexadecimal text (an even number of hex digits)"));
    return std::string(crypto::AsText(bytes));
}

// JSON numbers cannot express NaN or infinity, so these become strings that DecodeFloat
// recognises. A finite 0.1f widens to the double 0.10000000149011612, which narrows back to the
// same float.
Json EncodeFloat(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // Widening is exact and the writer prints doubles so they read back bit for bit.
    return static_cast<double>(f);
}

Json EncodeValue(const PreferenceValue& value) {
    // A braced list of pairs that each start with a string becomes a JSON object, here {"t":
    // "int", "v": 3} for the integer 3.
    if (const auto* i = std::get_if<std::int32_t>(&value)) return {{"t", "int"}, {"v", *i}};
    if (const auto* f = std::get_if<float>(&value)) return {{"t", "float"}, {"v", EncodeFloat(*f)}};
    const auto& s = std::get<std::string>(value);
    if (IsValidUtf8(s)) return {{"t", "string"}, {"v", s}};
    return {{"t", "string"}, {"hex", ToHex(s)}};
}

// A string must be one of the three special spellings; "0.5" in quotes is refused, while the
// number 0.5 is accepted.
float DecodeFloat(const json::Reader& v) {
    if (!v.value().is_string()) return v.As<float>();
    const auto& s = v.value().get_ref<const std::string&>();
    if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (s == "inf") return std::numeric_limits<float>::infinity();
    if (s == "-inf") return -std::numeric_limits<float>::infinity();
    v.Fail(json::Expected(R"(a number in float range, "inf", "-inf" or "nan")"));
}

// A string "v" wins when both members are present; "hex" is tried when "v" is missing or is not a
// string.
std::string DecodeString(const json::Reader& entry) {
    if (auto v = entry.Member("v"); v && v->value().is_string()) return v->As<std::string>();
    if (auto h = entry.Member("hex"); h && h->value().is_string()) return FromHex(*h);
    entry.Fail(json::Expected(R"(a string "v" or "hex")"));
}

PreferenceValue DecodeValue(const json::Reader& entry) {
    const json::Reader t = entry.At("t");
    const auto type = t.As<std::string>();
    if (type == "string") return DecodeString(entry);
    if (type == "int") return entry.Get<std::int32_t>("v");
    if (type == "float") return DecodeFloat(entry.At("v"));
    t.Fail("unknown entry type \"" + type + "\"");
}

// Runs before the entries are decoded, so a file in another format is reported by its version
// rather than by some entry that looks odd. With format 1 current, 2 is called newer and 0
// unknown.
void CheckVersion(const json::Reader& root) {
    const json::Reader version = root.At("version");
    auto v = version.As<std::int64_t>();
    if (v > PreferenceStore::kFormatVersion)
        version.Fail("written in format " + std::to_string(v) + " by a newer version");
    if (v != PreferenceStore::kFormatVersion) version.Fail("unknown format " + std::to_string(v));
}

std::string UtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // The format yields 16 characters plus the terminator, well within the buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// The timestamp only resolves seconds, so a second corrupt file in the same second gets "-1", the
// next "-2". A free name matters because rename would silently replace an existing file. If exists
// itself fails it returns false, which ends the search.
std::filesystem::path UnusedAsideName(const std::filesystem::path& file) {
    std::string base = file.string() + ".corrupt-" + UtcTimestamp();
    std::filesystem::path candidate = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(candidate, ec); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

}  // namespace

PreferenceStore::PreferenceStore(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("[Preferences] Could not create the data folder " + dataDir.string() + ": " + ec.message() +
                   ". Preferences will not be saved; check the folder's permissions.");
    }
    Load();
}

// Setting an existing key replaces its value and its type. The store becomes dirty even when the
// new value equals the old one.
void PreferenceStore::Set(std::string_view key, PreferenceValue value) {
    auto it = entries_.find(key);
    if (it == entries_.end())
        entries_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    dirty_ = true;
}

const PreferenceValue* PreferenceStore::Find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

bool PreferenceStore::Delete(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    dirty_ = true;
    return true;
}

void PreferenceStore::Clear() {
    // Clearing an empty store leaves dirty_ alone, so it does not cause a write by itself.
    if (entries_.empty()) return;
    entries_.clear();
    dirty_ = true;
}

// Writes whether or not the store is dirty; callers that want to skip needless writes test dirty()
// first. After a failure dirty_ keeps its value, so unsaved changes still count as unsaved and a
// later Save can retry.
bool PreferenceStore::Save() {
    if (!persistent()) {
        // A memory store has nowhere to write, so its changes count as saved.
        dirty_ = false;
        return true;
    }
    std::string error;
    if (!AtomicFile::Write(file_, Serialize(), error, saveHook)) {
        Log::Error("[Preferences] Could not save " + file_.string() + ": " + error +
                   ". The previous preferences are kept; free disk space or fix the folder's "
                   "permissions.");
        return false;
    }
    dirty_ = false;
    return true;
}

std::string PreferenceStore::Serialize() const {
    Json entries = Json::object();
    Json rawEntries = Json::array();
    for (const auto& [key, value] : entries_) {
        Json encoded = EncodeValue(value);
        if (IsValidUtf8(key)) {
            entries[key] = std::move(encoded);
        } else {
            // The hexadecimal key travels inside the encoded value, beside "t" and "v" or "hex".
            // It cannot be a member name of "entries", because dump throws on text that is not
            // valid UTF-8.
            encoded["k"] = ToHex(key);
            rawEntries.push_back(std::move(encoded));
        }
    }
    Json root = {{"version", kFormatVersion}, {"entries", std::move(entries)}};
    if (!rawEntries.empty()) root["rawEntries"] = std::move(rawEntries);
    return root.dump(1, ' ', false) + "\n";
}

void PreferenceStore::Deserialize(std::string_view text) {
    const json::Document root(text, "preferences");
    CheckVersion(root.root());
    // Decoding fills a separate map, so an exception part-way leaves the current entries and
    // dirty_ untouched.
    std::map<std::string, PreferenceValue, std::less<>> loaded;
    for (const auto& [key, entry] : root->At("entries").Members()) loaded[key] = DecodeValue(entry);
    // Files without such keys have no "rawEntries". These are applied second, so a raw entry wins
    // if its decoded key also appears in "entries".
    if (auto raw = root->Member("rawEntries"))
        for (const auto& entry : raw->Items()) loaded[FromHex(entry.At("k"))] = DecodeValue(entry);
    entries_ = std::move(loaded);
    dirty_ = false;
}

void PreferenceStore::Load() {
    AtomicFile::RemoveStaleTemps(file_);
    std::string error;
    auto text = AtomicFile::Read(file_, error);
    // A missing file is the normal first run and stays silent. An unreadable one is logged but not
    // moved aside, since its content was never judged.
    if (!text) {
        if (!error.empty()) {
            Log::Error("[Preferences] Could not read " + file_.string() + ": " + error +
                       ". Starting with empty preferences; check the file's permissions.");
        }
        return;
    }
    try {
        Deserialize(*text);
    } catch (const InvalidDataError& e) {
        MoveCorruptFileAside(e.what());
    }
}

void PreferenceStore::MoveCorruptFileAside(const std::string& reason) {
    entries_.clear();
    // The empty store starts undirtied, so closing it without changes writes nothing.
    dirty_ = false;
    auto aside = UnusedAsideName(file_);
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    std::string head = "[Preferences] The preferences file " + file_.string() + " is corrupt (" + reason +
                       "). Starting with empty preferences; ";
    // When the rename fails the bad file still sits at file_, which is why the message warns about
    // the next save.
    if (ec) {
        Log::Error(head + "it could not be moved aside (" + ec.message() +
                   ") and will be replaced at the next save, so copy it elsewhere now to keep it.");
        return;
    }
    Log::Error(head + "the old file was kept as " + aside.string() +
               " to recover settings from by hand; delete it when it is no longer needed.");
}

}  // namespace resident::host
