/*
 * Holds an ordered list of methods and runs the first whose name and parameter types accept the
 * arguments. Overloads are separate entries under one name.
 */
#include "host/android/SimulatedJavaMethods.h"

#include "host/android/JavaException.h"

namespace resident::host::android {

void SimulatedJavaMethods::Define(std::string name, std::vector<JavaType> parameters, Body body) {
    // Appends without looking for duplicates: with two entries of the same signature, the earlier
    // one keeps being called.
    methods_.push_back({std::move(name), std::move(parameters), std::move(body)});
}

bool SimulatedJavaMethods::Has(std::string_view name) const {
    for (const auto& method : methods_)
        if (method.name == name) return true;
    return false;
}

bool SimulatedJavaMethods::Accepts(const Method& method, const JavaArgs& args) {
    // Checked first, as the loop below indexes parameters by argument position.
    if (method.parameters.size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!args[i].Fits(method.parameters[i])) return false;
    return true;
}

JavaValue SimulatedJavaMethods::Invoke(std::string_view owner, std::string_view name, const JavaArgs& args) const {
    for (const auto& method : methods_)
        if (method.name == name && Accepts(method, args)) return method.body(args);
    // Built from the actual argument types, not the declared ones: a call with a text and a 32-bit
    // integer reports "Owner.name(String, int)".
    std::string signature;
    for (const auto& arg : args) {
        if (!signature.empty()) signature += ", ";
        signature += ToString(arg.type());
    }
    throw JavaException("java.lang.NoSuchMethodError",
                        std::string(owner) + "." + std::string(name) + "(" + signature + ")");
}

}  // namespace resident::host::android
