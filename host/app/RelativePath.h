#pragma once

#include <string_view>

namespace resident::host {

// Relative paths with '/' separators that are joined to a folder: names read
// from configuration, content or a server must not reach the rest of the disk.
class RelativePath {
public:
    enum class Rules {
        // Refuses what could leave the folder or garble the name: empty, NUL,
        // backslash, absolute, a ".." segment.
        StayInside,
        // Also refuses a colon, "." and empty segments, so that every file has
        // one spelling whatever the platform.
        Plain,
    };

    enum class Fault {
        None,
        Empty,
        NulCharacter,
        Backslash,
        Colon,
        Absolute,
        EmptySegment,
        CurrentSegment,  // "."
        ParentSegment,   // ".."
    };

    // The first fault found: the whole-path ones in the order listed, then
    // those of the segments from the left.
    static Fault Check(std::string_view path, Rules rules);
};

}  // namespace resident::host
