// Answers of the publisher's native side are JSON text from outside the
// process. Arbitrary text must be refused with invalid data, or give an
// answer whose code and data can be asked for (a code that is not a whole
// number is refused then, with invalid data too).
#include <cstdint>
#include <string_view>

#include "host/Errors.h"
#include "sdk/PublisherAnswer.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    try {
        const auto answer = PublisherAnswer::Parse(fuzz::Text(data, size));
        (void)answer.DataText("token");
        (void)answer.DataText("");
        (void)answer.Code();
    } catch (const host::InvalidDataError&) {
    }
    return 0;
}
