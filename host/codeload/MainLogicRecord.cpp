/*
 * Writes and reads the signed list of main-logic parts as one Base64 signature line followed by a
 * JSON body. Encode signs the exact body text it emits, and Verify checks the signature over the
 * raw bytes after the first newline before parsing them, so nothing is ever serialised again for
 * comparison. CheckPart then holds a part against the record. Errors thrown by ParseBody as
 * InvalidDataError are turned into the `error` text by Verify.
 */
#include "host/codeload/MainLogicRecord.h"

#include <nlohmann/json.hpp>

#include "host/Errors.h"
#include "host/crypto/Base64.h"
#include "host/crypto/Hasher.h"
#include "host/json/JsonDocument.h"
#include "host/text/Format.h"

namespace resident::host::codeload {

namespace {

constexpr std::string_view kDocument = "main-logic record";

// ordered_json keeps the keys in the order written here, and dump() without an indent puts
// everything on one line. The order is a matter of output only, since ParseBody looks fields up by
// name.
std::string BodyOf(const MainLogicRecord& record) {
    nlohmann::ordered_json parts = nlohmann::ordered_json::array();
    for (const auto& part : record.parts) parts.push_back({{"size", part.size}, {"sha256", part.sha256}});
    return nlohmann::ordered_json{{"format", 1},
                                  {"compressed", record.compressed},
                                  {"imageSize", record.imageSize},
                                  {"imageSha256", record.imageSha256},
                                  {"imageSignature", crypto::Base64Encode(record.imageSignature)},
                                  {"parts", parts}}
        .dump();
}

// CheckPart compares digests as text, so the case matters: the same digest in upper case would be
// a different string.
bool IsDigest(std::string_view hex) {
    return hex.size() == 64 && hex.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Reads a body whose signature already held; throws InvalidDataError.
MainLogicRecord ParseBody(std::string_view body) {
    const json::Document document(body, std::string(kDocument));
    if (document->Get<int>("format") != 1) document->At("format").Fail("unknown format");
    MainLogicRecord record;
    record.compressed = document->Get<bool>("compressed");
    record.imageSize = document->Get<std::uint64_t>("imageSize");
    // 536870912 bytes is the largest size accepted; zero is refused as well.
    if (record.imageSize == 0 || record.imageSize > MainLogicRecord::kMaxImageSize)
        document->At("imageSize").Fail("out of range");
    record.imageSha256 = document->Get<std::string>("imageSha256");
    if (!IsDigest(record.imageSha256)) document->At("imageSha256").Fail("expected 64 lower-case hex digits");
    const auto signature = crypto::Base64Decode(document->Get<std::string>("imageSignature"));
    // The length has to be checked before the copy below, which writes into a fixed-size array and
    // would run past its end with a longer signature.
    if (!signature || signature->size() != record.imageSignature.size())
        document->At("imageSignature").Fail("expected a Base64 Ed25519 signature");
    std::copy(signature->begin(), signature->end(), record.imageSignature.begin());
    const auto parts = document->At("parts").Items();
    if (parts.size() != 2 && parts.size() != 3) document->At("parts").Fail("expected 2 or 3 parts");
    for (const auto& item : parts) {
        MainLogicPart part{item.Get<std::uint64_t>("size"), item.Get<std::string>("sha256")};
        if (part.size == 0 || part.size > MainLogicRecord::kMaxImageSize) item.At("size").Fail("out of range");
        if (!IsDigest(part.sha256)) item.At("sha256").Fail("expected 64 lower-case hex digits");
        record.parts.push_back(std::move(part));
    }
    return record;
}

}  // namespace

std::string MainLogicRecord::Encode(crypto::ByteSpan signingKey) const {
    const std::string body = BodyOf(*this);
    // Base64Encode emits no line breaks, so the first newline in the file is the separator. A
    // 64-byte signature takes 88 characters, which puts the body at offset 89.
    return crypto::Base64Encode(crypto::Ed25519Sign(crypto::AsBytes(body), signingKey)) + "\n" + body;
}

std::optional<MainLogicRecord> MainLogicRecord::Verify(crypto::ByteSpan file, const crypto::Ed25519PublicKey& publicKey,
                                                       std::string& error) {
    // The cap comes first, so an oversized file is turned away before any decoding or hashing;
    // exactly 8192 bytes still passes.
    if (file.size() > kMaxFileSize) {
        error = "main-logic record: larger than " + std::to_string(kMaxFileSize) + " bytes";
        return std::nullopt;
    }
    const std::string_view text = crypto::AsText(file);
    const auto newline = text.find('\n');
    // Base64Decode skips white space, so a carriage return before the newline does no harm here.
    // In the body it would count as a signed byte.
    const auto signature =
        newline == std::string_view::npos ? std::nullopt : crypto::Base64Decode(text.substr(0, newline));
    if (!signature) {
        error = "main-logic record: no signature line";
        return std::nullopt;
    }
    const std::string_view body = text.substr(newline + 1);
    if (!crypto::Ed25519Verify(crypto::AsBytes(body), *signature, publicKey)) {
        error = "main-logic record: the signature does not match the application's key";
        return std::nullopt;
    }
    try {
        return ParseBody(body);
    } catch (const InvalidDataError& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::string MainLogicRecord::CheckPart(std::size_t index, crypto::ByteSpan part) const {
    // Guards the indexing below: with two parts listed, index 2 is already refused.
    if (index >= parts.size()) return Format("main-logic part {0} is not in the signed record", index);
    // Comparing sizes first spares hashing a part that cannot match and gives a more precise
    // message.
    if (part.size() != parts[index].size)
        return Format("main-logic part {0} is {1} bytes, the signed record says {2}", index, part.size(),
                      parts[index].size);
    if (crypto::Sha256Hex(part) != parts[index].sha256)
        return Format("main-logic part {0} does not match the digest of the signed record", index);
    return {};
}

}  // namespace resident::host::codeload
