/*
 * Declares a Java class assembled at run time from C++ callables. The Define methods fill its
 * tables, and the JavaClassBinding overrides serve bridge calls from them. Members can be added at
 * any time, but a call sees only what has been defined before it.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/android/JavaBackend.h"
#include "host/android/SimulatedJavaMethods.h"

namespace resident::host::android {

class SimulatedAndroid;

// A Java class of the simulated Java side: static methods, static fields and
// constructors, each recorded when called ("<init>" for a constructor).
class SimulatedJavaClass final : public JavaClassBinding {
public:
    using Constructor = std::function<std::shared_ptr<JavaInstanceBinding>(const JavaArgs&)>;
    using FieldGetter = std::function<JavaValue()>;

    SimulatedJavaClass(std::weak_ptr<SimulatedAndroid> android, std::string name);

    const std::string& name() const override { return name_; }
    JavaValue CallStatic(std::string_view method, const JavaArgs& args) override;
    JavaValue GetStatic(std::string_view field) override;
    std::shared_ptr<JavaInstanceBinding> New(const JavaArgs& args) override;

    void DefineStatic(std::string method, std::vector<JavaType> parameters, SimulatedJavaMethods::Body body);
    void DefineField(std::string field, FieldGetter getter);
    void DefineConstructor(std::vector<JavaType> parameters, Constructor constructor);

private:
    SimulatedAndroid& android() const;

    // Weak because SimulatedAndroid owns its classes through shared pointers; a strong pointer
    // back would form a cycle and keep both alive.
    std::weak_ptr<SimulatedAndroid> android_;
    std::string name_;
    SimulatedJavaMethods statics_;
    // Kept apart from statics_, with every entry named "<init>", so constructors are told apart by
    // their parameter types alone.
    SimulatedJavaMethods constructors_;
    // The transparent comparator lets GetStatic search by string_view without building a string.
    std::map<std::string, FieldGetter, std::less<>> fields_;
};

}  // namespace resident::host::android
