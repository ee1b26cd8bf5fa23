#pragma once

#include <string>

#include "host/Errors.h"

namespace resident::host::android {

// A Java exception (or a failed lookup of a class, method or field) reaching
// the native caller. what() reads like the Java side prints it:
// "java.lang.IllegalStateException: no cutout information".
class JavaException : public Error {
public:
    JavaException(std::string javaClass, const std::string& message)
        : Error(message.empty() ? javaClass : javaClass + ": " + message), javaClass_(std::move(javaClass)) {}

    const std::string& javaClass() const { return javaClass_; }

private:
    std::string javaClass_;
};

}  // namespace resident::host::android
