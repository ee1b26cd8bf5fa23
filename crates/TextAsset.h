#pragma once

#include <string>
#include <string_view>

#include "host/crypto/Bytes.h"
#include "host/object/Object.h"

namespace resident::crates {

// Raw data and text assets: the bytes as packed; text() views them as UTF-8.
class TextAsset final : public host::Object {
public:
    TextAsset(std::string name, host::crypto::ByteVector bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}
    const host::crypto::ByteVector& bytes() const { return bytes_; }
    std::string_view text() const { return host::crypto::AsText(bytes_); }

private:
    host::crypto::ByteVector bytes_;
};

}  // namespace resident::crates
