// The preference file is read at every start, whatever a crash or a disk left
// in it. Arbitrary text must be refused with invalid data, or read into a
// store that writes itself back into text that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/Errors.h"
#include "host/prefs/PreferenceStore.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    host::PreferenceStore store;
    try {
        store.Deserialize(fuzz::Text(data, size));
    } catch (const host::InvalidDataError&) {
        return 0;
    }
    const std::string written = store.Serialize();
    host::PreferenceStore again;
    again.Deserialize(written);
    if (again.size() != store.size() || again.Serialize() != written) std::abort();
    return 0;
}
