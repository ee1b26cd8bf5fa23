#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/android/JavaValue.h"

namespace resident::host::android {

// The contract every Java bridge backend fulfils: on a device the JNI backend,
// on the desktop the simulated Java side. Calls run on the main thread; a Java
// exception comes out as JavaException.

// A live Java object.
class JavaInstanceBinding {
public:
    virtual ~JavaInstanceBinding() = default;
    virtual const std::string& className() const = 0;
    virtual JavaValue Call(std::string_view method, const JavaArgs& args) = 0;
};

// A Java class found by its dotted name.
class JavaClassBinding {
public:
    virtual ~JavaClassBinding() = default;
    virtual const std::string& name() const = 0;
    virtual JavaValue CallStatic(std::string_view method, const JavaArgs& args) = 0;
    virtual JavaValue GetStatic(std::string_view field) = 0;
    virtual std::shared_ptr<JavaInstanceBinding> New(const JavaArgs& args) = 0;
};

class JavaBackend {
public:
    virtual ~JavaBackend() = default;
    // Throws JavaException (java.lang.ClassNotFoundException) for unknown names.
    virtual std::shared_ptr<JavaClassBinding> FindClass(std::string_view name) = 0;
};

}  // namespace resident::host::android
