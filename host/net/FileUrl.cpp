#include "host/net/FileUrl.h"

namespace resident::host::net {

namespace {

bool KeptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string PercentEncodePath(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xE6 is negative and c >> 4 would index outside
        // kHex; unsigned, it gives 'E' and '6'.
        const auto c = static_cast<unsigned char>(ch);
        if (KeptAsIs(c)) {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

std::string FileUrl(const std::filesystem::path& path) {
    return "file://" + PercentEncodePath(std::filesystem::absolute(path).lexically_normal().generic_string());
}

}  // namespace resident::host::net
