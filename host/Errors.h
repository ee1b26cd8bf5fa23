#pragma once

#include <stdexcept>
#include <string>

namespace resident {

// The small exception hierarchy that awaitables and I/O fail with. Expected
// failures elsewhere are boolean or empty results, not exceptions.
namespace host {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IoError : public Error {
public:
    using Error::Error;
};

class InvalidDataError : public Error {
public:
    using Error::Error;
};

class ArgumentError : public Error {
public:
    using Error::Error;
};

class InvalidOperationError : public Error {
public:
    using Error::Error;
};

class OperationCanceledError : public Error {
public:
    OperationCanceledError() : Error("The operation was canceled.") {}
    using Error::Error;
};

}  // namespace host

}  // namespace resident
