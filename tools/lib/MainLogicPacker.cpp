/*
 * Compresses a main-logic image, cuts the result into two or three slices and describes them in a
 * signed record. One seed signs the image, encodes the record and yields the public key, so all
 * three belong together. Pack returns the slices and the record in memory and writes only the
 * public key to disk, as its last step. GenerateKey writes the hex text that ReadSeed reads back.
 */
#include "tools/lib/MainLogicPacker.h"

#include <algorithm>
#include <cctype>

#include "host/Errors.h"
#include "host/codeload/MainLogicRecord.h"
#include "host/crypto/Ed25519.h"
#include "host/crypto/Gzip.h"
#include "host/crypto/Hasher.h"
#include "tools/lib/ToolFiles.h"

namespace resident::crates::pack {

namespace fs = std::filesystem;
using host::crypto::ByteVector;

namespace {

constexpr std::string_view kMainDir = "Assets/zPak/Main";

// For example, "GameMain_0" becomes "Assets/zPak/Main/GameMain_0.bytes".
std::string AssetPath(std::string_view name) {
    return std::string(kMainDir) + "/" + std::string(name) + ".bytes";
}

}  // namespace

ByteVector MainLogicPacker::ReadSeed(const fs::path& file) {
    const ByteVector bytes = tools::ReadFile(file);
    std::string text(bytes.begin(), bytes.end());
    // Drops whitespace anywhere in the text, including the newline GenerateKey puts at the end.
    std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    ByteVector seed;
    // 64 digits make 32 bytes. The length is tested as well as the decoding, since shorter text
    // can also be valid hex.
    if (text.size() != 64 || !host::crypto::TryFromHex(text, seed))
        throw host::ArgumentError("the signing key must be an Ed25519 seed written as 64 hexadecimal digits");
    return seed;
}

bool MainLogicPacker::GenerateKey(const fs::path& file) {
    // An existing key is kept: a new one would no longer match public keys already derived from
    // it.
    if (fs::exists(file)) return false;
    const auto pair = host::crypto::Ed25519GenerateKeyPair();
    // A signing key is nobody else's business, even a development one: never readable by others, not even briefly.
    tools::WriteFile(file, host::crypto::ToHex(pair.privateKey) + "\n", tools::FileAccess::Private);
    return true;
}

std::vector<MainLogicAsset> MainLogicPacker::Pack(const fs::path& image, int parts, const fs::path& signingKeyFile,
                                                  const fs::path& appFolder) {
    if (parts != 2 && parts != 3) throw host::ArgumentError("--parts must be 2 or 3");
    const ByteVector module = tools::ReadFile(image);
    if (module.empty()) throw host::ArgumentError("the main-logic image is empty");
    if (module.size() > host::codeload::MainLogicRecord::kMaxImageSize)
        throw host::ArgumentError("the main-logic image is larger than the player accepts");
    const ByteVector seed = ReadSeed(signingKeyFile);

    const ByteVector packed = host::crypto::GzipCompress(module, 9);
    const auto count = static_cast<std::size_t>(parts);
    if (packed.size() < count) throw host::ArgumentError("the main-logic image is too small to split");
    host::codeload::MainLogicRecord record;
    // Size, hash and signature here cover the uncompressed module, while the entries in
    // record.parts cover the compressed slices.
    record.imageSize = module.size();
    record.imageSha256 = host::crypto::Sha256Hex(module);
    record.imageSignature = host::crypto::Ed25519Sign(module, seed);

    std::vector<MainLogicAsset> assets;
    // Rounds up so that the slices cover everything: 10 packed bytes in 3 parts give a share of 4
    // and the ranges 0-4, 4-8 and 8-10.
    const std::size_t share = (packed.size() + count - 1) / count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t begin = std::min(packed.size(), i * share);
        const std::size_t end = i + 1 == count ? packed.size() : std::min(packed.size(), begin + share);
        ByteVector part(packed.begin() + static_cast<std::ptrdiff_t>(begin),
                        packed.begin() + static_cast<std::ptrdiff_t>(end));
        // The size and hash must be taken before the next line moves the bytes away.
        record.parts.push_back({part.size(), host::crypto::Sha256Hex(part)});
        assets.push_back({AssetPath("GameMain_" + std::to_string(i)), std::move(part)});
    }
    // Encoded after the loop, because the record has to list every slice.
    assets.push_back({AssetPath(kRecordName), host::crypto::ToByteVector(record.Encode(seed))});
    tools::WriteFile(appFolder / kPublicKeyFile,
                     host::crypto::Ed25519PublicKeyToPem(host::crypto::Ed25519DerivePublicKey(seed)));
    return assets;
}

}  // namespace resident::crates::pack
