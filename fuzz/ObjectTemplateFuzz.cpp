// Object templates come with downloaded content. Arbitrary text must be
// refused with invalid data, or give a template whose own JSON reads back
// into the same tree.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/Errors.h"
#include "host/log/Log.h"
#include "host/object/ObjectTemplate.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    std::shared_ptr<host::ObjectTemplate> parsed;
    try {
        parsed = host::ObjectTemplate::Parse(fuzz::Text(data, size), "fuzz");
    } catch (const host::InvalidDataError&) {
        return 0;
    }
    const auto json = host::ObjectTemplate::NodeToJson(parsed->root());
    const auto again = host::ObjectTemplate::FromJson(json, "fuzz");
    if (host::ObjectTemplate::NodeToJson(again->root()).dump() != json.dump()) std::abort();
    return 0;
}
