/*
 * Creates Java objects through the current backend and forwards method calls to their bindings.
 */
#include "host/android/JavaObject.h"

#include "host/android/AndroidJava.h"
#include "host/android/JavaException.h"

namespace resident::host::android {

JavaObject JavaObject::NewWith(std::string_view className, const JavaArgs& args) {
    return JavaObject(AndroidJava::backend().FindClass(className)->New(args));
}

JavaValue JavaObject::CallWith(std::string_view method, const JavaArgs& args) const {
    // A call on a null reference surfaces as a JavaException, like a failure on the Java side,
    // instead of dereferencing an empty pointer.
    if (!binding_)
        throw JavaException("java.lang.NullPointerException",
                            "Attempt to invoke method " + std::string(method) + " on a null object reference");
    return binding_->Call(method, args);
}

}  // namespace resident::host::android
