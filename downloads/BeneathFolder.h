#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace resident::Game::Downloads {

// An owned file descriptor; closed when it goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release();

private:
    int fd_ = -1;
};

// A folder whose files are only ever reached relative to the folder's own
// descriptor, without following a link at any step: a link planted anywhere
// below the folder (a sub-folder, the partial-file folder, a file) is refused
// with host::IoError instead of leading the write somewhere else. The folder
// itself is trusted as configured. Relative names must stay below it
// (no "..", not absolute).
class BeneathFolder {
public:
    // How a name is resolved: the kernel's openat2 with RESOLVE_BENEATH and
    // RESOLVE_NO_SYMLINKS where it has it, else one component at a time
    // with O_NOFOLLOW. PerComponent forces the second way.
    enum class Resolver { Auto, PerComponent };

    // Creates the folder when missing.
    explicit BeneathFolder(std::filesystem::path root, Resolver resolver = Resolver::Auto);

    const std::filesystem::path& Root() const { return root_; }
    // `path` as a name below the folder; throws host::IoError when it is not below it.
    std::filesystem::path RelativeOf(const std::filesystem::path& path) const;

    // Opens an existing or new file (flags of open(2); O_NOFOLLOW and
    // O_CLOEXEC are always added). Throws host::IoError.
    FileHandle Open(const std::filesystem::path& relative, int flags, mode_t mode = 0644) const;
    // Opens for reading; nothing when the file or a folder on the way is missing.
    std::optional<FileHandle> OpenExisting(const std::filesystem::path& relative) const;
    // Makes the folder and the folders above it, refusing links on the way.
    void CreateFolders(const std::filesystem::path& relative) const;
    // Length of a regular file; nothing when missing or not a regular file
    // (a link there is refused).
    std::optional<std::int64_t> SizeOf(const std::filesystem::path& relative) const;
    // Removes a file (a link is removed, never followed); a missing one is fine.
    void Remove(const std::filesystem::path& relative) const;
    // rename(2) between two names below the folder; replaces the target.
    void Rename(const std::filesystem::path& from, const std::filesystem::path& to) const;
    // A new file beside `relative` under a name nobody else has, created
    // exclusively; `name` receives its relative name.
    FileHandle CreateTemporary(const std::filesystem::path& relative, std::filesystem::path& name) const;

    // The whole content of a file; nothing when it is missing.
    std::optional<std::string> ReadWhole(const std::filesystem::path& relative) const;
    // Puts `bytes` at `relative` through a fresh temporary and one rename,
    // so the name holds the old or the new content, never half of one.
    void Replace(const std::filesystem::path& relative, std::string_view bytes) const;

    // Writes all of `bytes` to `fd`; throws host::IoError.
    static void WriteAll(int fd, const void* bytes, std::size_t count, const std::filesystem::path& what);

private:
    // These answer 0 or the errno of the step that failed (ELOOP for a link).
    int OpenFolder(const std::filesystem::path& relative, bool create, FileHandle& folder) const;
    // The folder holding `relative`; `leaf` gets the last name.
    int OpenParent(const std::filesystem::path& relative, bool create, FileHandle& folder, std::string& leaf) const;
    [[noreturn]] void Fail(const std::filesystem::path& relative, const char* action, int error) const;

    std::filesystem::path root_;
    FileHandle rootFd_;
    Resolver resolver_;
};

}  // namespace resident::Game::Downloads
