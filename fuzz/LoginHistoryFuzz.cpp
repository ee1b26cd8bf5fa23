// The login history is a file beside the data folder that anything may have
// written. Arbitrary text must be refused with invalid data or read into
// records, a bad record costing only itself.
#include <cstdint>
#include <string_view>

#include "host/Errors.h"
#include "login/DebugLoginHistoryHelper.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    try {
        (void)DebugLoginHistoryHelper::ParseRecords(fuzz::Text(data, size), "history");
    } catch (const host::InvalidDataError&) {
    }
    return 0;
}
