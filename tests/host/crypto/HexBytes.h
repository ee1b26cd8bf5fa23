#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "host/crypto/Bytes.h"

namespace resident::host::crypto::test {

// Test vectors are written in hex; a typo in one fails the test that uses it.
inline ByteVector Hex(std::string_view hex) {
    ByteVector bytes;
    EXPECT_TRUE(TryFromHex(hex, bytes)) << hex;
    return bytes;
}

}  // namespace resident::host::crypto::test
