// The response checks of ResumableFile::Begin over arbitrary status lines and
// headers: only the documented error kinds come out, and a partial answer is
// accepted only when it continues the partial file exactly within the range
// asked for.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "downloads/RangeResponseException.h"
#include "downloads/ResumableFile.h"
#include "host/Errors.h"
#include "host/crypto/Hasher.h"

namespace resident {

namespace {

using Game::Downloads::DownloadObject;
using Game::Downloads::ResumableFile;

constexpr std::int64_t kSize = 1000;

const DownloadObject& Object() {
    static const DownloadObject object = [] {
        auto dir = std::filesystem::temp_directory_path() / ("resident-fuzz-begin-" + std::to_string(::getpid()));
        return DownloadObject((dir / "a.bundle").string(), kSize, std::string(32, 'a'), false, false);
    }();
    return object;
}

std::string_view Field(std::string_view& rest) {
    std::size_t cut = rest.find('\n');
    std::string_view field = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    return field;
}

}  // namespace

}  // namespace resident

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    if (size < 6) return 0;
    // Status, offset, last byte and flags from the first six bytes; the
    // three header values follow, one a line.
    const std::int64_t statuses[] = {200, 206, 416, 0, 500, 304};
    const std::int64_t status = data[0] < 200 ? statuses[data[0] % 6] : data[0] + 100;
    const std::int64_t offset = (data[1] | data[2] << 8) % (kSize + 10);
    const std::int64_t requestedEnd = offset + (data[3] | data[4] << 8) % 2048;
    const bool allowResume = data[5] & 1;
    std::string_view rest(reinterpret_cast<const char*>(data + 6), size - 6);
    std::string contentRange(Field(rest)), contentEncoding(Field(rest)), contentLength(Field(rest));

    ResumableFile file(Object());
    file.Reset();
    try {
        file.Begin(status, contentRange, contentEncoding, contentLength, offset, requestedEnd, allowResume);
        if (status == 206) {
            std::int64_t start = 0, end = 0, total = 0;
            if (!ResumableFile::ParseRange(contentRange, start, end, total)) std::abort();
            if (start != offset || end > requestedEnd || end >= kSize || total != kSize || file.Length() != offset)
                std::abort();
        } else if (status != 200) {
            std::abort();
        }
    } catch (const Game::Downloads::RangeResponseException&) {
    } catch (const host::IoError&) {
    }
    file.Reset();
    return 0;
}
