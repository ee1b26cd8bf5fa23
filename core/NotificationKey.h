#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace resident {

// A notification name built once, for posts on a hot path. The first post
// through a centre finds the key's entry by name; later posts through the
// same centre go straight to it, without hashing the name again.
class NotificationKey {
public:
    explicit NotificationKey(std::string_view name) : name_(name) {}

    const std::string& name() const { return name_; }

private:
    friend class NotificationCentre;
    std::string name_;
    // The centre (by its serial, never reused) whose entry `entry_` is.
    mutable std::uint64_t centre_ = 0;
    mutable void* entry_ = nullptr;
};

}  // namespace resident
