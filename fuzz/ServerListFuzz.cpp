// The server list comes from the content server. Arbitrary text must be
// refused with invalid data or read into a group whose final resources key
// can be asked for.
#include <cstdint>
#include <string_view>

#include "host/Errors.h"
#include "registry/GameServerGroup.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    try {
        const auto group = GameServerGroup::FromJson(fuzz::Text(data, size));
        (void)group.GetFinalResourcesKey();
    } catch (const host::InvalidDataError&) {
    }
    return 0;
}
