/*
 * Forwards each static call to a store owned by a service of the current engine. That service,
 * StoreOwner, holds a memory store until Open swaps in one bound to a folder, and Close saves
 * changes and swaps a memory store back. Engine shutdown and normal process exit both end in the
 * same Close, so unsaved changes take one path to the disk.
 */
#include "host/prefs/Preferences.h"

#include <cstdlib>
#include <memory>

#include "host/log/Log.h"
#include "host/scene/Engine.h"

namespace resident::host {
namespace {

void SaveAtExit();

// Owns the engine's store, so unsaved changes are written when the engine
// shuts down, or when the process ends normally while it still runs.
class StoreOwner final : public EngineService {
public:
    explicit StoreOwner(Engine&) {
        // The static initialiser runs once per process, so creating further engines does not add
        // more exit handlers.
        static const bool registered = [] {
            // Exit handlers and statics go in the reverse order of their
            // registration; touching the log first makes it outlive the handler,
            // which may log while saving.
            Log::RemoveSink(nullptr);
            return std::atexit(SaveAtExit) == 0;
        }();
        (void)registered;
    }
    ~StoreOwner() override { Close(); }
    StoreOwner(const StoreOwner&) = delete;
    StoreOwner& operator=(const StoreOwner&) = delete;

    PreferenceStore& store() { return *store_; }
    bool isOpen() const { return store_->persistent(); }

    void Open(const std::filesystem::path& dataDir) {
        // The old store must be saved before the new one loads; reopening the same folder would
        // otherwise read the file without the latest changes.
        Close();
        store_ = std::make_unique<PreferenceStore>(dataDir);
    }

    // Replaces the store object, so references obtained from store() dangle after Close or Open. A
    // second Close does nothing lasting, because the fresh store is not dirty.
    void Close() {
        if (store_->dirty()) store_->Save();
        store_ = std::make_unique<PreferenceStore>();
    }

private:
    // Never null between calls, which lets the methods use it without a check.
    std::unique_ptr<PreferenceStore> store_ = std::make_unique<PreferenceStore>();
};

StoreOwner& TheOwner() {
    return Engine::Current().Service<StoreOwner>();
}

void SaveAtExit() {
    // Both lookups are tested for null, so exiting with no engine, or with one that has no
    // StoreOwner, does nothing.
    if (auto* engine = Engine::TryCurrent())
        if (auto* owner = engine->FindService<StoreOwner>()) owner->Close();
}

// Types are not converted: an entry stored as the integer 3 gives null when asked for as a float.
// The pointer leads into the store, so copy the value before the entry changes.
template <class T>
const T* Typed(std::string_view key) {
    const PreferenceValue* value = TheOwner().store().Find(key);
    return value ? std::get_if<T>(value) : nullptr;
}

}  // namespace

void Preferences::Open(const std::filesystem::path& dataDir) {
    TheOwner().Open(dataDir);
}
void Preferences::Close() {
    TheOwner().Close();
}
bool Preferences::isOpen() {
    return TheOwner().isOpen();
}
PreferenceStore& Preferences::store() {
    return TheOwner().store();
}

void Preferences::SetInt(std::string_view key, std::int32_t value) {
    store().Set(key, value);
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t defaultValue) {
    const auto* v = Typed<std::int32_t>(key);
    // The pointer is tested, not the value, so a stored 0 is returned even when the default is 5.
    return v ? *v : defaultValue;
}

void Preferences::SetFloat(std::string_view key, float value) {
    store().Set(key, value);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    const auto* v = Typed<float>(key);
    return v ? *v : defaultValue;
}

void Preferences::SetString(std::string_view key, std::string value) {
    store().Set(key, std::move(value));
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    const auto* v = Typed<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

bool Preferences::HasKey(std::string_view key) {
    return store().Has(key);
}
void Preferences::DeleteKey(std::string_view key) {
    store().Delete(key);
}
void Preferences::DeleteAll() {
    store().Clear();
}
bool Preferences::Save() {
    return store().Save();
}

}  // namespace resident::host
