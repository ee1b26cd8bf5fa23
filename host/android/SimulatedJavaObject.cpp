#include "host/android/SimulatedJavaObject.h"

#include "host/android/JavaException.h"
#include "host/android/SimulatedAndroid.h"

namespace resident::host::android {

SimulatedJavaObject::SimulatedJavaObject(std::weak_ptr<SimulatedAndroid> android, std::string className)
    : android_(std::move(android)), className_(std::move(className)) {}

SimulatedAndroid& SimulatedJavaObject::android() const {
    auto android = android_.lock();
    if (!android) throw JavaException("java.lang.IllegalStateException", "the Java side is gone");
    return *android;
}

JavaValue SimulatedJavaObject::Call(std::string_view method, const JavaArgs& args) {
    android().Enter(className_, method, args);
    return methods_.Invoke(className_, method, args);
}

}  // namespace resident::host::android
