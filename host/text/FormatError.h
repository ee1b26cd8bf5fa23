#pragma once

#include "host/Errors.h"

namespace host {

// Thrown for malformed composite format strings and numeric format specifiers,
// mirroring the runtime's FormatException so callers can catch one type.
class FormatError : public Error {
public:
    using Error::Error;
};

}  // namespace host
