// Content-Range parsing of server answers: never crashes, and whatever it
// accepts reads back the same when written out in canonical form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "downloads/ResumableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    using Game::Downloads::ResumableFile;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int64_t start = 0, end = 0, total = 0;
    if (!ResumableFile::ParseRange(text, start, end, total)) return 0;
    if (start < 0 || end < 0 || total < 0) std::abort();
    std::string canonical = "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(total);
    std::int64_t s = -1, e = -1, t = -1;
    if (!ResumableFile::ParseRange(canonical, s, e, t) || s != start || e != end || t != total) std::abort();
    return 0;
}
