#include "host/prefs/PreferenceStore.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "host/Errors.h"
#include "host/crypto/Bytes.h"
#include "host/log/Log.h"
#include "host/text/Utf8.h"

namespace resident::host {
namespace {

using nlohmann::json;

std::string ToHex(std::string_view bytes) {
    return crypto::ToHex(crypto::AsBytes(bytes));
}

std::string FromHex(std::string_view hex) {
    crypto::ByteVector bytes;
    if (!crypto::TryFromHex(hex, bytes))
        throw InvalidDataError("bad hexadecimal text (odd length or a non-hex digit)");
    return std::string(crypto::AsText(bytes));
}

json EncodeFloat(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // Widening is exact and the writer prints doubles so they read back bit for bit.
    return static_cast<double>(f);
}

json EncodeValue(const PreferenceValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return {{"t", "int"}, {"v", *i}};
    if (const auto* f = std::get_if<float>(&value)) return {{"t", "float"}, {"v", EncodeFloat(*f)}};
    const auto& s = std::get<std::string>(value);
    if (IsValidUtf8(s)) return {{"t", "string"}, {"v", s}};
    return {{"t", "string"}, {"hex", ToHex(s)}};
}

std::int32_t DecodeInt(const json& v) {
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return static_cast<std::int32_t>(u);
    } else if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= std::numeric_limits<std::int32_t>::min() &&
            i <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(i);
    }
    throw InvalidDataError("an int entry needs a 32-bit integer value");
}

float DecodeFloat(const json& v) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
    } else if (v.is_number()) {
        double d = v.get<double>();
        if (std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
    }
    throw InvalidDataError(
        "a float entry needs a number in float range, \"inf\", \"-inf\" or \"nan\"");
}

std::string DecodeString(const json& entry) {
    if (auto v = entry.find("v"); v != entry.end() && v->is_string()) return v->get<std::string>();
    if (auto h = entry.find("hex"); h != entry.end() && h->is_string())
        return FromHex(h->get_ref<const std::string&>());
    throw InvalidDataError("a string entry needs a string \"v\" or \"hex\"");
}

PreferenceValue DecodeValue(const json& entry) {
    if (!entry.is_object()) throw InvalidDataError("an entry is not an object");
    auto t = entry.find("t");
    if (t == entry.end() || !t->is_string()) throw InvalidDataError("an entry has no type \"t\"");
    const auto& type = t->get_ref<const std::string&>();
    if (type == "string") return DecodeString(entry);
    auto v = entry.find("v");
    if (v == entry.end()) throw InvalidDataError("an entry has no value \"v\"");
    if (type == "int") return DecodeInt(*v);
    if (type == "float") return DecodeFloat(*v);
    throw InvalidDataError("unknown entry type \"" + type + "\"");
}

void CheckVersion(const json& root) {
    auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer())
        throw InvalidDataError("no format \"version\"");
    auto v = version->get<std::int64_t>();
    if (v > PreferenceStore::kFormatVersion)
        throw InvalidDataError("written in format " + std::to_string(v) + " by a newer version");
    if (v != PreferenceStore::kFormatVersion)
        throw InvalidDataError("unknown format " + std::to_string(v));
}

std::string UtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

std::filesystem::path UnusedAsideName(const std::filesystem::path& file) {
    std::string base = file.string() + ".corrupt-" + UtcTimestamp();
    std::filesystem::path candidate = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(candidate, ec); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

}  // namespace

PreferenceStore::PreferenceStore(const std::filesystem::path& dataDir)
    : file_(dataDir / kFileName) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("[Preferences] Could not create the data folder " + dataDir.string() + ": " +
                   ec.message() +
                   ". Preferences will not be saved; check the folder's permissions.");
    }
    Load();
}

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
    if (entries_.empty()) return;
    entries_.clear();
    dirty_ = true;
}

bool PreferenceStore::Save() {
    if (!persistent()) {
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
    json entries = json::object();
    json rawEntries = json::array();
    for (const auto& [key, value] : entries_) {
        json encoded = EncodeValue(value);
        if (IsValidUtf8(key)) {
            entries[key] = std::move(encoded);
        } else {
            encoded["k"] = ToHex(key);
            rawEntries.push_back(std::move(encoded));
        }
    }
    json root = {{"version", kFormatVersion}, {"entries", std::move(entries)}};
    if (!rawEntries.empty()) root["rawEntries"] = std::move(rawEntries);
    return root.dump(1, ' ', false) + "\n";
}

void PreferenceStore::Deserialize(std::string_view text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw InvalidDataError(std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) throw InvalidDataError("the top level is not an object");
    CheckVersion(root);
    auto entries = root.find("entries");
    if (entries == root.end() || !entries->is_object())
        throw InvalidDataError("no \"entries\" object");

    std::map<std::string, PreferenceValue, std::less<>> loaded;
    for (const auto& [key, entry] : entries->items()) {
        try {
            loaded[key] = DecodeValue(entry);
        } catch (const InvalidDataError& e) {
            throw InvalidDataError("entry \"" + key + "\": " + e.what());
        }
    }
    if (auto raw = root.find("rawEntries"); raw != root.end()) {
        if (!raw->is_array()) throw InvalidDataError("\"rawEntries\" is not an array");
        for (const auto& entry : *raw) {
            auto k = entry.is_object() ? entry.find("k") : entry.end();
            if (k == entry.end() || !k->is_string())
                throw InvalidDataError("a raw entry has no key \"k\"");
            loaded[FromHex(k->get_ref<const std::string&>())] = DecodeValue(entry);
        }
    }
    entries_ = std::move(loaded);
    dirty_ = false;
}

void PreferenceStore::Load() {
    AtomicFile::RemoveStaleTemps(file_);
    std::string error;
    auto text = AtomicFile::Read(file_, error);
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
    dirty_ = false;
    auto aside = UnusedAsideName(file_);
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    std::string head = "[Preferences] The preferences file " + file_.string() + " is corrupt (" +
                       reason + "). Starting with empty preferences; ";
    if (ec) {
        Log::Error(head + "it could not be moved aside (" + ec.message() +
                   ") and will be replaced at the next save, so copy it elsewhere now to keep it.");
        return;
    }
    Log::Error(head + "the old file was kept as " + aside.string() +
               " to recover settings from by hand; delete it when it is no longer needed.");
}

}  // namespace resident::host
