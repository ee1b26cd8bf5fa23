#pragma once

#include "host/crypto/Bytes.h"

namespace resident {

// AES in ECB mode with PKCS#7 padding. ECB shows repeated plaintext blocks as
// repeated ciphertext blocks; it exists to read and write data in the format
// the system already uses, not as a choice for new formats.
//
// The key length picks the variant: 16, 24 or 32 bytes for AES-128/192/256;
// any other length throws std::invalid_argument.
namespace host::crypto {

ByteVector AesEcbEncrypt(ByteSpan plaintext, ByteSpan key);

// Throws host::InvalidDataError when the ciphertext is not a whole number of
// blocks or its padding is malformed (which usually means a wrong key).
ByteVector AesEcbDecrypt(ByteSpan ciphertext, ByteSpan key);

}  // namespace host::crypto

}  // namespace resident
