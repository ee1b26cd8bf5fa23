/*
 * Classifies a bridge value by the variant alternative it holds and hands its content back as the
 * matching C++ type. Fits, Mismatch and Describe all go through type(), while the As accessors
 * test the variant directly and throw through Mismatch. Nothing is converted on the way, so an Int
 * read with AsLong throws just as a String would.
 */
#include "host/android/JavaValue.h"

#include "host/android/JavaException.h"

namespace resident::host::android {

std::string_view ToString(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "void";
        case JavaType::Null:
            return "null";
        case JavaType::Boolean:
            return "boolean";
        case JavaType::Int:
            return "int";
        case JavaType::Long:
            return "long";
        case JavaType::String:
            return "String";
        case JavaType::Object:
            return "Object";
        case JavaType::Runnable:
            return "Runnable";
    }
    return "?";
}

JavaType JavaValue::type() const {
    // Tested before the variant, because a void value also holds monostate and would otherwise be
    // taken for Null.
    if (void_) return JavaType::Void;
    // The case numbers are positions in the Value alias, so reordering its alternatives means
    // changing these cases too. Index 0, monostate, falls to the default.
    switch (value_.index()) {
        case 1:
            return JavaType::Boolean;
        case 2:
            return JavaType::Int;
        case 3:
            return JavaType::Long;
        case 4:
            return JavaType::String;
        case 5:
            return JavaType::Object;
        case 6:
            return JavaType::Runnable;
        default:
            return JavaType::Null;
    }
}

bool JavaValue::Fits(JavaType declared) const {
    JavaType actual = type();
    if (actual == declared) return true;
    // Null fits a declared String or Object but not an Int, Boolean or Runnable. An Int offered
    // for a Long parameter also ends here and is refused.
    return actual == JavaType::Null && (declared == JavaType::String || declared == JavaType::Object);
}

void JavaValue::Mismatch(JavaType wanted) const {
    throw JavaException("java.lang.ClassCastException",
                        std::string(ToString(type())) + " cannot be used as " + std::string(ToString(wanted)));
}

bool JavaValue::AsBool() const {
    if (auto* v = std::get_if<bool>(&value_)) return *v;
    Mismatch(JavaType::Boolean);
}

std::int32_t JavaValue::AsInt() const {
    if (auto* v = std::get_if<std::int32_t>(&value_)) return *v;
    Mismatch(JavaType::Int);
}

std::int64_t JavaValue::AsLong() const {
    if (auto* v = std::get_if<std::int64_t>(&value_)) return *v;
    Mismatch(JavaType::Long);
}

std::string JavaValue::AsString() const {
    if (auto* v = std::get_if<std::string>(&value_)) return *v;
    // isNull() is false for void, so reading a void result as text throws "void cannot be used as
    // String" instead of giving an empty string.
    if (isNull()) return {};
    Mismatch(JavaType::String);
}

std::shared_ptr<JavaInstanceBinding> JavaValue::AsObject() const {
    if (auto* v = std::get_if<std::shared_ptr<JavaInstanceBinding>>(&value_)) return *v;
    if (isNull()) return {};
    Mismatch(JavaType::Object);
}

JavaRunnable JavaValue::AsRunnable() const {
    if (auto* v = std::get_if<JavaRunnable>(&value_)) return *v;
    // Null gets no special case here: it throws, unlike in AsString and AsObject.
    Mismatch(JavaType::Runnable);
}

std::string JavaValue::Describe() const {
    switch (type()) {
        case JavaType::Void:
            return "void";
        case JavaType::Null:
            return "null";
        case JavaType::Boolean:
            return AsBool() ? "true" : "false";
        case JavaType::Int:
            return std::to_string(AsInt());
        case JavaType::Long:
            // The suffix keeps 42 and 42L apart in a log, where a wrong integer width is otherwise
            // invisible.
            return std::to_string(AsLong()) + "L";
        case JavaType::String:
            return "\"" + AsString() + "\"";
        case JavaType::Object:
            return "<object>";
        case JavaType::Runnable:
            return "<runnable>";
    }
    return "?";
}

}  // namespace resident::host::android
