#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/android/JavaValue.h"

namespace resident::host::android {

// The methods of a simulated Java class or object, found by name and argument
// types as the JNI lookup finds them by signature.
class SimulatedJavaMethods {
public:
    using Body = std::function<JavaValue(const JavaArgs&)>;

    void Define(std::string name, std::vector<JavaType> parameters, Body body);
    bool Has(std::string_view name) const;
    // Throws java.lang.NoSuchMethodError when no method of that name takes these arguments.
    JavaValue Invoke(std::string_view owner, std::string_view name, const JavaArgs& args) const;

private:
    struct Method {
        std::string name;
        std::vector<JavaType> parameters;
        Body body;
    };
    static bool Accepts(const Method& method, const JavaArgs& args);

    std::vector<Method> methods_;
};

}  // namespace resident::host::android
