/*
 * Reads and writes whole files through POSIX descriptors, so that the system's errno text can go
 * into the exceptions. Both directions retry calls interrupted by a signal and cope with transfers
 * shorter than requested. The text form of WriteFile passes its bytes to the binary form, which
 * creates the parent folders before opening the file.
 */
#include "tools/lib/ToolFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "host/Errors.h"

namespace resident::tools {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// Closes the descriptor on every path out, keeping the first error.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor number a second time, perhaps after it was reused for
    // another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // 0, or the errno of a close that failed (NFS reports a full disk here).
    int Close() {
        const int fd = fd_;
        // Cleared before closing, so the destructor does not close again even when this close
        // fails.
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

}  // namespace

host::crypto::ByteVector ReadFile(const fs::path& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw host::ArgumentError("cannot read " + path.string() + ": " + Reason(errno));
    host::crypto::ByteVector bytes;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        // Zero means end of file; an empty file therefore gives an empty vector.
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw host::ArgumentError("cannot read " + path.string() + ": " + Reason(errno));
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

void CreateFolders(const fs::path& folder) {
    // A bare file name such as "a.png" has an empty parent path, and there is nothing to create.
    if (folder.empty()) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw host::IoError("cannot create the folder " + folder.string() + ": " + ec.message());
}

void WriteFile(const fs::path& path, host::crypto::ByteSpan bytes, FileAccess access) {
    CreateFolders(path.parent_path());
    // The umask still applies to the mode: 0666 under a umask of 022 gives 0644.
    const mode_t mode = access == FileAccess::Private ? 0600 : 0666;
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    const auto fail = [&](int error) { throw host::IoError("cannot write " + path.string() + ": " + Reason(error)); };
    if (fd.get() < 0) fail(errno);
    // An existing file keeps its mode through O_TRUNC; a secret must not stay readable by others.
    if (access == FileAccess::Private && ::fchmod(fd.get(), 0600) != 0) fail(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        // One call may take only part of the data: if 6 of 10 bytes go out, the next round sends 4
        // from offset 6.
        const ssize_t put = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        written += static_cast<std::size_t>(put);
    }
    // A failed close counts as a failed write. After any failure past the open, the file stays
    // behind, possibly incomplete.
    if (const int error = fd.Close()) fail(error);
}

void WriteFile(const fs::path& path, std::string_view text, FileAccess access) {
    WriteFile(path, host::crypto::AsBytes(text), access);
}

}  // namespace resident::tools
