#pragma once

#include <filesystem>
#include <string_view>

#include "host/crypto/Bytes.h"

namespace resident::tools {

enum class FileAccess {
    Shared,   // what the umask allows: content for others to read
    Private,  // the owner only (0600): secrets such as a signing key
};

// The tools' file reads and writes. A failure throws with the path and the
// system's reason ("cannot write out/a.png: No space left on device"), so the
// person running the tool learns what to fix, not only that something failed.
// Reads throw host::ArgumentError (the input named on the command line is
// wrong), writes host::IoError.
host::crypto::ByteVector ReadFile(const std::filesystem::path& path);
// Creates the missing folders above `path`, then writes the whole file.
void WriteFile(const std::filesystem::path& path, host::crypto::ByteSpan bytes, FileAccess access = FileAccess::Shared);
void WriteFile(const std::filesystem::path& path, std::string_view text, FileAccess access = FileAccess::Shared);
void CreateFolders(const std::filesystem::path& folder);

}  // namespace resident::tools
