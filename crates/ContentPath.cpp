/*
 * Decides whether a name read from data may become a path below a folder. Fault turns the host's
 * path check into a phrase; IsSafe reduces that to yes or no, Check throws with it, and Inside
 * runs Check before it joins the parts.
 */
#include "crates/ContentPath.h"

#include <string>

#include "host/Errors.h"
#include "host/app/RelativePath.h"

namespace resident::crates {

namespace {

// Null means the name is accepted. A fault without a case of its own ends at the last line and is
// refused too.
const char* Fault(std::string_view name) {
    using F = host::RelativePath::Fault;
    switch (host::RelativePath::Check(name, host::RelativePath::Rules::Plain)) {
        case F::None:
            return nullptr;
        case F::Empty:
            return "is empty";
        case F::NulCharacter:
            return "contains a NUL character";
        case F::Backslash:
            return "contains a backslash";
        case F::Colon:
            return "contains a colon";
        case F::Absolute:
            return "is absolute";
        case F::EmptySegment:
            return "has an empty path segment";
        case F::CurrentSegment:
        case F::ParentSegment:
            return "leaves its folder";
    }
    return "is refused";
}

}  // namespace

bool ContentPath::IsSafe(std::string_view name) {
    return Fault(name) == nullptr;
}

void ContentPath::Check(std::string_view name, std::string_view what) {
    if (const char* fault = Fault(name)) {
        std::string shown;
        // A NUL is spelled out, since the text of what() would otherwise end there.
        for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw host::InvalidDataError(std::string(what) + " \"" + shown + "\" " + fault +
                                     "; refused to use it as a file name");
    }
}

std::filesystem::path ContentPath::Inside(const std::filesystem::path& folder, std::string_view name,
                                          std::string_view what) {
    Check(name, what);
    // The u8string makes the path read the bytes as UTF-8 instead of the platform's narrow
    // encoding.
    return folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace resident::crates
