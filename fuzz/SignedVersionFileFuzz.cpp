// The signed version file comes from the content server. Arbitrary bytes must
// be refused with invalid data; and since only the content key can make a
// body reach the reader, the input is also signed here with a key of this
// target's own: a body that reads must come back the same from its own text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crates/VersionFile.h"
#include "host/Errors.h"

namespace resident {
namespace {

const host::crypto::Ed25519PrivateKey kSeed{9, 8, 7};

}  // namespace
}  // namespace resident

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    static const auto key = host::crypto::Ed25519DerivePublicKey(kSeed);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        crates::VersionFile::ParseSigned(input, key);
        std::abort();  // nothing unsigned by kSeed can pass
    } catch (const host::InvalidDataError&) {
    }
    crates::VersionFile version;
    try {
        version = crates::VersionFile::ParseSigned(crates::VersionFile::Sign(input, kSeed), key);
    } catch (const host::InvalidDataError&) {
        return 0;
    }
    const auto again = crates::VersionFile::ParseSigned(crates::VersionFile::Sign(version.ToJson(), kSeed), key);
    if (again.ToJson() != version.ToJson()) std::abort();
    return 0;
}
