#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/object/FieldTraits.h"
#include "host/object/Object.h"

namespace resident::host {

// An asset found by its path, and what keeps it loaded: the asset stays
// loaded at least as long as some copy of `hold` exists.
struct ResolvedAsset {
    Object* object = nullptr;
    std::shared_ptr<void> hold;
};

// How asset references in templates find their asset. The content layer
// installs the lookup once per process; until then every reference to an
// asset by path fails with a reason.
class AssetResolver {
public:
    // Null with `problem` set when there is no such asset.
    using Lookup = std::function<ResolvedAsset(std::string_view path, std::string& problem)>;
    // Returns the lookup installed before.
    static Lookup Install(Lookup lookup);
    static bool installed();
    static ResolvedAsset Resolve(std::string_view path, std::string& problem);
};

// A component field that refers to an asset (a skeleton's data, a clip) and
// keeps it loaded while the field holds it. Code sets it from a loaded asset;
// a template names it by path: {"asset": "Assets/zPak/Hero/hero.skeleton"}.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    // An asset the caller keeps alive by other means; `path` is what a template would write.
    AssetRef(T* asset, std::string path = {}, std::shared_ptr<void> hold = {})
        : asset_(asset), path_(std::move(path)), hold_(std::move(hold)) {}

    T* get() const { return asset_.get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    const std::string& path() const { return path_; }
    const std::shared_ptr<void>& hold() const { return hold_; }
    void reset() { *this = AssetRef(); }

private:
    Ref<T> asset_;
    std::string path_;
    std::shared_ptr<void> hold_;
};

template <class T>
struct FieldTraits<AssetRef<T>> : ValueFieldTraits<AssetRef<T>> {
    static constexpr FieldKind kind = FieldKind::AssetRef;

    static std::optional<AssetRef<T>> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        if (j.is_null()) return AssetRef<T>();
        auto it = j.is_object() ? j.find("asset") : j.end();
        if (it == j.end() || !it->is_string() || j.size() != 1) {
            problem = "expected {\"asset\": \"path\"} or null";
            return std::nullopt;
        }
        const std::string path = it->template get<std::string>();
        ResolvedAsset found = AssetResolver::Resolve(path, problem);
        if (!found.object) return std::nullopt;
        T* asset = dynamic_cast<T*>(found.object);
        if (!asset) {
            problem = "the asset '" + path + "' is not of the field's type";
            return std::nullopt;
        }
        return AssetRef<T>(asset, path, std::move(found.hold));
    }
    static nlohmann::json ToJson(const AssetRef<T>& value, const FieldContext&, std::string& problem) {
        if (!value.get()) return nullptr;
        if (value.path().empty()) {
            problem = "the asset was set by code and has no path";
            return nullptr;
        }
        return nlohmann::json{{"asset", value.path()}};
    }
};

}  // namespace resident::host
