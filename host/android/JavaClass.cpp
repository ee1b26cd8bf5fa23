/*
 * Looks the class up on first use and keeps the binding; a throwing lookup stores nothing, so the
 * next call tries again.
 */
#include "host/android/JavaClass.h"

#include "host/android/AndroidJava.h"

namespace resident::host::android {

const std::shared_ptr<JavaClassBinding>& JavaClass::binding() {
    if (!binding_) binding_ = AndroidJava::backend().FindClass(name_);
    return binding_;
}

}  // namespace resident::host::android
