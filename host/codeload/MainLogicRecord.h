#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/crypto/Bytes.h"
#include "host/crypto/Ed25519.h"

namespace resident::host::codeload {

// What the content build promises about the main-logic parts, signed with the
// content key. The player checks it before a part is joined or inflated, so
// every size it trusts afterwards (how much to inflate, how much to allocate)
// comes from this record and not from the parts themselves.
//
// File form (at most kMaxFileSize bytes):
//   <Base64 Ed25519 signature of the body>\n<body>
// where the body is JSON:
//   {"format": 1, "compressed": true, "imageSize": N, "imageSha256": "<hex>",
//    "imageSignature": "<Base64 Ed25519 signature of the image>",
//    "parts": [{"size": n, "sha256": "<hex>"}, ...]}
struct MainLogicPart {
    std::uint64_t size = 0;
    std::string sha256;  // lower-case hexadecimal
};

struct MainLogicRecord {
    static constexpr std::size_t kMaxFileSize = 8 * 1024;
    // No image may claim more than this, whoever signed it.
    static constexpr std::uint64_t kMaxImageSize = 512ull * 1024 * 1024;

    std::vector<MainLogicPart> parts;
    bool compressed = true;
    std::uint64_t imageSize = 0;  // the joined and inflated image
    std::string imageSha256;
    crypto::Ed25519Signature imageSignature{};

    // The signed file; `signingKey` is the Ed25519 seed.
    std::string Encode(crypto::ByteSpan signingKey) const;

    // The record when the file's signature holds for `publicKey` and the body
    // is well formed; otherwise nothing, with the reason in `error`.
    static std::optional<MainLogicRecord> Verify(crypto::ByteSpan file, const crypto::Ed25519PublicKey& publicKey,
                                                 std::string& error);

    // Empty when `part` is what the record lists under `index`, else why not.
    std::string CheckPart(std::size_t index, crypto::ByteSpan part) const;
};

}  // namespace resident::host::codeload
