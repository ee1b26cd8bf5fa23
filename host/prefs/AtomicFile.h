#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace resident::host {

// Replaces a file so that a process killed at any moment leaves either the old
// or the new content in place, never a mix: the bytes go to a temporary file in
// the same folder, are flushed to the disk, and only then renamed over the
// target; the folder is flushed too so the rename itself survives a power cut.
class AtomicFile {
public:
    enum class Stage {
        TempWritten,  // the temporary file is complete and synced, the target untouched
        Replaced,     // the rename is done
    };
    // Lets tests stop a write at a chosen stage (for example by ending the process).
    using StageHook = std::function<void(Stage)>;

    // Returns false and fills `error` when the file could not be replaced; the
    // previous content is then still in place and no temporary file is left.
    static bool Write(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                      const StageHook& hook = {});

    // The whole content of a file; empty with `error` filled when it cannot be
    // read, empty with `error` empty when it does not exist.
    static std::optional<std::string> Read(const std::filesystem::path& file, std::string& error);

    // Deletes the temporary files a killed writer left beside `target`.
    static void RemoveStaleTemps(const std::filesystem::path& target);

    // Temporary files for `target` are named "<file name>.tmp-XXXXXX".
    static std::string TempPrefix(const std::filesystem::path& target);
};

}  // namespace resident::host
