#include "crates/ContentPath.h"

#include <string>

#include "host/Errors.h"

namespace resident::crates {

namespace {

const char* Fault(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.find('\0') != std::string_view::npos) return "contains a NUL character";
    if (name.find('\\') != std::string_view::npos) return "contains a backslash";
    if (name.find(':') != std::string_view::npos) return "contains a colon";
    if (name.front() == '/') return "is absolute";
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view segment = name.substr(start, end - start);
        if (segment.empty()) return "has an empty path segment";
        if (segment == "." || segment == "..") return "leaves its folder";
        start = end + 1;
    }
    return nullptr;
}

}  // namespace

bool ContentPath::IsSafe(std::string_view name) { return Fault(name) == nullptr; }

void ContentPath::Check(std::string_view name, std::string_view what) {
    if (const char* fault = Fault(name)) {
        std::string shown;
        for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw host::InvalidDataError(std::string(what) + " \"" + shown + "\" " + fault +
                                     "; refused to use it as a file name");
    }
}

std::filesystem::path ContentPath::Inside(const std::filesystem::path& folder, std::string_view name,
                                          std::string_view what) {
    Check(name, what);
    return folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace resident::crates
