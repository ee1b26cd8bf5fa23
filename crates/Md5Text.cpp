/*
 * Reads an MD5 member for the manifest and version-file parsers, reporting a bad value through the
 * member's own reader.
 */
#include "crates/Md5Text.h"

#include <algorithm>

namespace resident::crates {

std::string ReadMd5(const host::json::Reader& entry, std::string_view name) {
    const host::json::Reader member = entry.At(name);
    std::string hash = member.As<std::string>();
    const bool hex =
        std::all_of(hash.begin(), hash.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    // all_of() also holds for an empty string; the length test refuses it.
    if (hash.size() != 32 || !hex) member.Fail(host::json::Expected("32 lower-case hexadecimal digits"));
    return hash;
}

}  // namespace resident::crates
