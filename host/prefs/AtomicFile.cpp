/*
 * Replaces, reads and tidies up files through POSIX calls, reporting failures as text built from
 * errno. Write prepares a synced temporary file beside the target, renames it over the target and
 * then syncs the folder; that order is what keeps a half-written file from appearing under the
 * target's name. TempPrefix ties Write to RemoveStaleTemps, which finds leftovers by that prefix
 * alone.
 */
#include "host/prefs/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace resident::host {
namespace {

// Reads errno, so call it straight after the failed call, before cleanup such as close or unlink
// can overwrite the value.
std::string ErrnoText(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    auto folder = target.parent_path();
    // A bare name such as "prefs.json" has an empty parent path, which open would reject; "."
    // names the same folder.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked: if it takes 60 of 100, the view shrinks to the
        // last 40 and the loop goes on.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Without this the rename may still be only in memory when the machine stops,
// and the old name would come back pointing at the old content (or nothing).
bool SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes and syncs the temporary file; on failure removes it again.
bool WriteTemp(std::string& tempPath, std::string_view bytes, std::string& error) {
    // mkostemp overwrites the six X's in tempPath with the name it created, which is why the
    // string is passed by reference: the caller needs the real name for the rename.
    int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText("cannot create", tempPath);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok) error = ErrnoText("cannot write", tempPath);
    if (ok && ::fsync(fd) != 0) {
        error = ErrnoText("cannot flush", tempPath);
        ok = false;
    }
    // The descriptor is closed on failure too, but a close error is reported only when no earlier
    // step failed, so the first cause is kept.
    if (::close(fd) != 0 && ok) {
        error = ErrnoText("cannot close", tempPath);
        ok = false;
    }
    if (!ok) ::unlink(tempPath.c_str());
    return ok;
}

}  // namespace

std::string AtomicFile::TempPrefix(const std::filesystem::path& target) {
    return target.filename().string() + ".tmp-";
}

bool AtomicFile::Write(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                       const StageHook& hook) {
    auto folder = FolderOf(target);
    // The temporary file shares the target's folder because rename cannot move a file across file
    // systems.
    std::string tempPath = (folder / (TempPrefix(target) + "XXXXXX")).string();
    if (!WriteTemp(tempPath, bytes, error)) return false;
    if (hook) hook(Stage::TempWritten);
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        error = ErrnoText("cannot replace", target);
        ::unlink(tempPath.c_str());
        return false;
    }
    if (!SyncFolder(folder)) {
        error = ErrnoText("cannot flush folder", folder);
        return false;
    }
    if (hook) hook(Stage::Replaced);
    return true;
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path& file, std::string& error) {
    // Clearing first lets the caller tell a missing file (no content, no error) from an unreadable
    // one. An empty file is neither: it gives an empty string.
    error.clear();
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) error = ErrnoText("cannot open", file);
        return std::nullopt;
    }
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText("cannot read", file);
            ::close(fd);
            return std::nullopt;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

// Call this when no write to the same target is under way, since a temporary file still in use
// matches the prefix too. A missing folder yields no entries, and files that cannot be removed are
// skipped.
void AtomicFile::RemoveStaleTemps(const std::filesystem::path& target) {
    std::error_code ec;
    std::string prefix = TempPrefix(target);
    for (const auto& entry : std::filesystem::directory_iterator(FolderOf(target), ec)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

}  // namespace resident::host
