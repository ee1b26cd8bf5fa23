// The main-logic part record comes from the content server. Arbitrary bytes
// must be refused (nothing, with a reason); and because only the content key
// can make a body reach the reader, the input is also signed here with a key
// of this target's own, so the body reader meets arbitrary text as well.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/codeload/MainLogicRecord.h"
#include "host/crypto/Base64.h"
#include "support/FuzzCheck.h"

using resident::fuzz::Check;

namespace resident {
namespace {

const host::crypto::Ed25519PrivateKey kSeed{7, 1, 2, 3};

}  // namespace
}  // namespace resident

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    using host::codeload::MainLogicRecord;
    static const auto publicKey = host::crypto::Ed25519DerivePublicKey(kSeed);
    std::string error;
    Check(MainLogicRecord::Verify({data, size}, publicKey, error) || !error.empty());

    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string file =
        host::crypto::Base64Encode(host::crypto::Ed25519Sign(host::crypto::AsBytes(body), kSeed)) + "\n" + body;
    error.clear();
    const auto record = MainLogicRecord::Verify(host::crypto::AsBytes(file), publicKey, error);
    if (!record) {
        Check(!error.empty());
        return 0;
    }
    Check(record->parts.size() == 2 || record->parts.size() == 3);
    Check(record->imageSize > 0 && record->imageSize <= MainLogicRecord::kMaxImageSize);
    std::string again;
    Check(MainLogicRecord::Verify(host::crypto::AsBytes(record->Encode(kSeed)), publicKey, again).has_value());
    return 0;
}
