/*
 * Default-constructs a set of vectors, maps and function objects in Start and lets them go when it
 * returns.
 */
#include "startup/TypeRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace resident {

void TypeRef::Start() {
    // Each container is made and dropped: only their instantiation matters.
    [[maybe_unused]] std::vector<std::int32_t> ints;
    [[maybe_unused]] std::vector<std::int64_t> longs;
    [[maybe_unused]] std::vector<std::shared_ptr<void>> objects;
    [[maybe_unused]] std::map<std::int32_t, std::int32_t> intToInt;
    [[maybe_unused]] std::map<double, std::int32_t> decimalToInt;
    // Shared pointers used as keys are ordered by address, so two objects with equal content
    // remain separate keys.
    [[maybe_unused]] std::map<std::shared_ptr<void>, double> objectToDecimal;
    [[maybe_unused]] std::map<std::shared_ptr<void>, std::shared_ptr<void>> objectToObject;
    // The function objects stay empty; they are never called, which would throw
    // std::bad_function_call.
    [[maybe_unused]] std::function<void(std::int32_t)> takesInt;
    [[maybe_unused]] std::function<void(std::string)> takesString;
    [[maybe_unused]] std::function<void(std::shared_ptr<void>)> takesObject;
}

}  // namespace resident
