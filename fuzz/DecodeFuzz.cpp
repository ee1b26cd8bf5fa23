// Joining and unpacking main-logic parts from arbitrary bytes: only the
// documented errors may come out, and an unpacked image has exactly the
// length its gzip trailer states.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

#include "downloads/HotfixDllParts.h"
#include "host/Errors.h"
#include "host/crypto/Gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    using Kestrel::Utility::Tools::HotfixDllParts;
    if (size < 1) return 0;
    // The first byte picks the part count (1 to 4, to reach the count check)
    // and where the rest is cut.
    const std::size_t count = 1 + data[0] % 4;
    const std::uint8_t* body = data + 1;
    const std::size_t length = size - 1;
    std::vector<HotfixDllParts::Bytes> parts;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t from = length * i / count, to = length * (i + 1) / count;
        parts.emplace_back(body + from, body + to);
    }
    // A ISIZE near 2^31 would make each run allocate 2 GiB; the checks before
    // the allocation are what matters here. Shorter inputs are refused before
    // any allocation, so they need no stored size.
    const std::optional<std::uint32_t> isize = host::crypto::GzipStoredSize({body, length});
    if (isize && *isize > (64u << 20) && *isize < 0x80000000u) return 0;
    try {
        HotfixDllParts::Bytes image = HotfixDllParts::Decode(parts);
        const bool gzip = length >= 2 && body[0] == 0x1F && body[1] == 0x8B;
        if (!gzip && image.size() != length) std::abort();
        // Decode only inflates inputs longer than 17 bytes, which have a stored size.
        if (gzip && (!isize || image.size() != *isize)) std::abort();
    } catch (const host::InvalidDataError&) {
    }
    return 0;
}
