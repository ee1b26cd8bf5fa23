#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/android/JavaBackend.h"
#include "host/android/JavaObject.h"
#include "host/android/JavaResult.h"

namespace resident::host::android {

// A Java class by its dotted name ("com.kestrel.util.AndroidHelper"). The
// class is looked up on first use, so constructing the handle never fails;
// the first call throws when the class does not exist.
class JavaClass {
public:
    explicit JavaClass(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    template <class R = void, class... Args>
    R CallStatic(std::string_view method, Args&&... args) {
        return JavaResult<R>::From(binding()->CallStatic(method, JavaArgs{JavaValue(std::forward<Args>(args))...}));
    }
    template <class R>
    R GetStatic(std::string_view field) {
        return JavaResult<R>::From(binding()->GetStatic(field));
    }
    template <class... Args>
    JavaObject New(Args&&... args) {
        return JavaObject(binding()->New(JavaArgs{JavaValue(std::forward<Args>(args))...}));
    }

private:
    const std::shared_ptr<JavaClassBinding>& binding();

    std::string name_;
    std::shared_ptr<JavaClassBinding> binding_;
};

}  // namespace resident::host::android
