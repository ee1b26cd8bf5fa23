#pragma once

#include "host/Errors.h"

namespace resident::host {

// Thrown for malformed composite format strings, numeric format specifiers
// and GUID text, so callers have one type to catch for all text parsing.
class FormatError : public Error {
public:
    using Error::Error;
};

}  // namespace resident::host
