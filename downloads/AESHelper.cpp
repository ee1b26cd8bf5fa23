/*
 * Encrypts and decrypts with AES-ECB through the host's crypto functions. The text overloads wrap
 * the byte overloads and add the Base64 step on the outside.
 */
#include "downloads/AESHelper.h"

#include "host/Errors.h"
#include "host/crypto/Aes.h"
#include "host/crypto/Base64.h"

namespace resident::Kestrel::Utility::Tools {

std::vector<std::uint8_t> AESHelper::Encrypt(std::span<const std::uint8_t> toEncryptArray, std::string_view key) {
    return host::crypto::AesEcbEncrypt(toEncryptArray, host::crypto::AsBytes(key));
}

std::string AESHelper::Encrypt(std::string_view encryptStr, std::string_view key) {
    return host::crypto::Base64Encode(Encrypt(host::crypto::AsBytes(encryptStr), key));
}

std::vector<std::uint8_t> AESHelper::Decrypt(std::span<const std::uint8_t> toEncryptArray, std::string_view key) {
    return host::crypto::AesEcbDecrypt(toEncryptArray, host::crypto::AsBytes(key));
}

std::string AESHelper::Decrypt(std::string_view decryptStr, std::string_view key) {
    // Returns before the decoder or the key is used, so an empty text succeeds whatever the key's
    // length.
    if (decryptStr.empty()) return std::string(decryptStr);
    auto cipher = host::crypto::Base64Decode(decryptStr);
    // The decoder reports bad text with an empty result, which becomes an exception here.
    if (!cipher) throw host::InvalidDataError("The input is not a valid Base-64 string.");
    auto plain = Decrypt(*cipher, key);
    return std::string(plain.begin(), plain.end());
}

}  // namespace resident::Kestrel::Utility::Tools
