#pragma once

#include "host/Errors.h"

namespace resident::Game::Downloads {

// An I/O error whose kind alone tells the download loop that the partial data
// or the server's range handling cannot be trusted: the partial file is
// dropped and the object is fetched whole.
class RangeResponseException : public host::IoError {
public:
    using host::IoError::IoError;
};

}  // namespace resident::Game::Downloads
