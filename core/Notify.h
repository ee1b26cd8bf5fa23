#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/object/Object.h"

namespace resident {

// One value of a notification payload. Numbers keep the width the poster gave
// them; readers ask for the type they expect.
using NotifyValue =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, host::Ref<host::Object>>;

// The payload of a notification: named values, shared by reference between
// the poster and every observer that keeps it.
class NotifyTable {
public:
    using Entries = std::map<std::string, NotifyValue, std::less<>>;

    NotifyTable() = default;
    NotifyTable(std::initializer_list<Entries::value_type> entries) : entries_(entries) {}
    static std::shared_ptr<NotifyTable> Make(std::initializer_list<Entries::value_type> entries = {}) {
        return std::make_shared<NotifyTable>(entries);
    }

    NotifyValue& operator[](std::string_view key) { return entries_[std::string(key)]; }
    void Set(std::string_view key, NotifyValue value) { entries_.insert_or_assign(std::string(key), std::move(value)); }
    bool Contains(std::string_view key) const { return entries_.find(key) != entries_.end(); }
    // The value under `key`, or null when there is none.
    const NotifyValue* Find(std::string_view key) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    // The value under `key` when it holds a T.
    template <class T>
    std::optional<T> Get(std::string_view key) const {
        const NotifyValue* value = Find(key);
        if (!value) return std::nullopt;
        if (const T* typed = std::get_if<T>(value)) return *typed;
        return std::nullopt;
    }
    std::size_t size() const { return entries_.size(); }
    const Entries& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    Entries entries_;
};

// The record handed to observers. Observers that keep it past the delivery take
// shared_from_this(); records the centre creates itself are always shared.
class Notify : public std::enable_shared_from_this<Notify> {
public:
    explicit Notify(std::string_view key) : Key(key) {}
    Notify(host::Owner aSender, std::string_view key) : Sender(std::move(aSender)), Key(key) {}

    host::Owner Sender;
    std::string Key;
    std::shared_ptr<NotifyTable> data;
};

}  // namespace resident
