#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/android/JavaBackend.h"
#include "host/android/JavaResult.h"

namespace resident::host::android {

// A reference to a Java object. An empty reference stands for Java null;
// calling through it throws java.lang.NullPointerException.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<JavaInstanceBinding> binding) : binding_(std::move(binding)) {}

    // Constructs an object of the named class.
    template <class... Args>
    static JavaObject New(std::string_view className, Args&&... args) {
        return NewWith(className, JavaArgs{JavaValue(std::forward<Args>(args))...});
    }
    static JavaObject NewWith(std::string_view className, const JavaArgs& args);

    // R is void, bool, std::int32_t, std::int64_t, std::string or JavaObject;
    // a result of another type throws JavaException.
    template <class R = void, class... Args>
    R Call(std::string_view method, Args&&... args) const {
        return JavaResult<R>::From(CallWith(method, JavaArgs{JavaValue(std::forward<Args>(args))...}));
    }
    JavaValue CallWith(std::string_view method, const JavaArgs& args) const;

    bool isNull() const { return binding_ == nullptr; }
    explicit operator bool() const { return binding_ != nullptr; }
    // Lets a reference be passed as a call argument.
    operator JavaValue() const { return JavaValue(binding_); }
    const std::shared_ptr<JavaInstanceBinding>& binding() const { return binding_; }
    // Empty for a null reference.
    std::string className() const { return binding_ ? binding_->className() : std::string(); }

private:
    std::shared_ptr<JavaInstanceBinding> binding_;
};

template <>
struct JavaResult<JavaObject> {
    static JavaObject From(const JavaValue& value) { return JavaObject(value.AsObject()); }
};

}  // namespace resident::host::android
