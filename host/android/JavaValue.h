#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace resident::host::android {

class JavaInstanceBinding;

// The Java types a bridge call can pass or return. Integers keep their width:
// a method declared with a long parameter does not accept an int.
enum class JavaType { Void, Null, Boolean, Int, Long, String, Object, Runnable };

std::string_view ToString(JavaType type);

// A task handed to the Java side (run-on-UI-thread and the like).
using JavaRunnable = std::shared_ptr<const std::function<void()>>;

// One argument or result of a bridge call. Null stands for a null string or
// object reference and is accepted wherever a String or Object is declared.
class JavaValue {
public:
    JavaValue() = default;
    JavaValue(std::nullptr_t) {}
    template <class T>
    requires std::same_as<T, bool> JavaValue(T value) : value_(value) {}
    JavaValue(std::int32_t value) : value_(value) {}
    JavaValue(std::int64_t value) : value_(value) {}
    JavaValue(std::string value) : value_(std::move(value)) {}
    JavaValue(std::string_view value) : value_(std::string(value)) {}
    JavaValue(const char* value) {
        if (value) value_ = std::string(value);
    }
    JavaValue(std::shared_ptr<JavaInstanceBinding> object) {
        if (object) value_ = std::move(object);
    }
    JavaValue(std::function<void()> task) : value_(std::make_shared<const std::function<void()>>(std::move(task))) {}

    static JavaValue Void() {
        JavaValue v;
        v.void_ = true;
        return v;
    }

    JavaType type() const;
    bool isNull() const { return std::holds_alternative<std::monostate>(value_) && !void_; }
    // Whether the value may be passed for a parameter of `declared` type.
    bool Fits(JavaType declared) const;

    // Each throws JavaException when the value has another type.
    bool AsBool() const;
    std::int32_t AsInt() const;
    std::int64_t AsLong() const;
    // Null gives the empty text.
    std::string AsString() const;
    // Null gives an empty pointer.
    std::shared_ptr<JavaInstanceBinding> AsObject() const;
    JavaRunnable AsRunnable() const;

    // For logs and test failure messages: "\"text\"", "42L", "null", "<object>".
    std::string Describe() const;

private:
    using Value = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::string,
                               std::shared_ptr<JavaInstanceBinding>, JavaRunnable>;
    [[noreturn]] void Mismatch(JavaType wanted) const;

    Value value_;
    bool void_ = false;
};

using JavaArgs = std::vector<JavaValue>;

}  // namespace resident::host::android
