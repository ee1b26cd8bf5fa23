/*
 * Routes static calls, field reads and constructions of one simulated class to the bodies defined
 * for it. Each of the three entry points first reports to the owning SimulatedAndroid through
 * Enter, then looks the member up. Because of that order, a call to an undefined member is
 * recorded too, and a configured failure takes precedence over the lookup error.
 */
#include "host/android/SimulatedJavaClass.h"

#include "host/android/JavaException.h"
#include "host/android/SimulatedAndroid.h"

namespace resident::host::android {

SimulatedJavaClass::SimulatedJavaClass(std::weak_ptr<SimulatedAndroid> android, std::string name)
    : android_(std::move(android)), name_(std::move(name)) {}

SimulatedAndroid& SimulatedJavaClass::android() const {
    auto android = android_.lock();
    // Reached when a caller still holds the class after its SimulatedAndroid was destroyed; the
    // bodies, which may point into it, are then not run.
    if (!android) throw JavaException("java.lang.IllegalStateException", "the Java side is gone");
    return *android;
}

JavaValue SimulatedJavaClass::CallStatic(std::string_view method, const JavaArgs& args) {
    android().Enter(name_, method, args);
    return statics_.Invoke(name_, method, args);
}

JavaValue SimulatedJavaClass::GetStatic(std::string_view field) {
    android().Enter(name_, field, {});
    auto it = fields_.find(field);
    if (it == fields_.end()) throw JavaException("java.lang.NoSuchFieldError", name_ + "." + std::string(field));
    // The getter runs on every read and nothing is cached, so a field can follow changing
    // settings.
    return it->second();
}

std::shared_ptr<JavaInstanceBinding> SimulatedJavaClass::New(const JavaArgs& args) {
    android().Enter(name_, "<init>", args);
    // Constructors share the lookup by signature; the object comes back as a value.
    return constructors_.Invoke(name_, "<init>", args).AsObject();
}

void SimulatedJavaClass::DefineStatic(std::string method, std::vector<JavaType> parameters,
                                      SimulatedJavaMethods::Body body) {
    statics_.Define(std::move(method), std::move(parameters), std::move(body));
}

void SimulatedJavaClass::DefineField(std::string field, FieldGetter getter) {
    // Defining a field again replaces its getter.
    fields_[std::move(field)] = std::move(getter);
}

void SimulatedJavaClass::DefineConstructor(std::vector<JavaType> parameters, Constructor constructor) {
    constructors_.Define("<init>", std::move(parameters), [constructor = std::move(constructor)](const JavaArgs& args) {
        // An empty pointer from the constructor becomes a Null value, which AsObject turns back
        // into an empty pointer.
        return JavaValue(constructor(args));
    });
}

}  // namespace resident::host::android
