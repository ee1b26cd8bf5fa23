#pragma once

#include <cstdint>
#include <string>

#include "host/android/JavaException.h"
#include "host/android/JavaValue.h"

namespace resident::host::android {

// Turns the value a bridge call returned into the C++ type the caller asked
// for. A method that returns another type than the caller expects is the
// same fault as calling it by the wrong signature.
template <class R>
struct JavaResult;

template <>
struct JavaResult<void> {
    static void From(const JavaValue&) {}
};
template <>
struct JavaResult<bool> {
    static bool From(const JavaValue& value) { return value.AsBool(); }
};
template <>
struct JavaResult<std::int32_t> {
    static std::int32_t From(const JavaValue& value) { return value.AsInt(); }
};
template <>
struct JavaResult<std::int64_t> {
    static std::int64_t From(const JavaValue& value) { return value.AsLong(); }
};
template <>
struct JavaResult<std::string> {
    static std::string From(const JavaValue& value) { return value.AsString(); }
};

}  // namespace resident::host::android
