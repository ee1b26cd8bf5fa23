/*
 * Reaches files by walking down from one open root descriptor, so a name cannot lead outside the
 * root or through a link. Public operations split a relative name into its folder and its last
 * name with OpenParent, which relies on OpenFolder for the folder part, and then act on the last
 * name through that folder's descriptor. The private steps hand back errno values, so each caller
 * decides whether a missing entry is an answer or an error for Fail to throw. Replace builds on
 * this: it writes a temporary in the target's folder and renames it over the target.
 */
#include "downloads/BeneathFolder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/Errors.h"

namespace resident::Game::Downloads {
namespace {

namespace fs = std::filesystem;

// Cleared the first time the kernel turns openat2 down, so later opens go
// straight to the walk.
std::atomic<bool> kernelHasOpenat2{true};

// The names of `relative`, refusing anything that could climb out.
std::vector<std::string> NamesOf(const fs::path& relative) {
    // An absolute name would make openat ignore the folder descriptor it is given.
    if (relative.is_absolute() || relative.has_root_name())
        throw host::IoError("not a name below the cache folder: " + relative.string());
    std::vector<std::string> names;
    for (const auto& part : relative) {
        const std::string name = part.string();
        // Doubled or trailing slashes and "." add nothing: "a//b/./c/" gives a, b, c.
        if (name.empty() || name == ".") continue;
        // Refused even where it would cancel out, as in "a/../b".
        if (name == "..") throw host::IoError("not a name below the cache folder: " + relative.string());
        names.push_back(name);
    }
    return names;
}

bool IsLink(int folder, const std::string& name) {
    // Without AT_SYMLINK_NOFOLLOW the call would describe the link's target and S_ISLNK could
    // never be true.
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

int Retrying(auto call) {
    // A signal can interrupt an open before it finishes; any other failure ends the loop with
    // errno still set for the caller.
    int fd;
    do fd = call();
    while (fd < 0 && errno == EINTR);
    return fd;
}

std::string RandomSuffix() {
    std::uint64_t value = 0;
    // When the kernel gives no random bytes, process id, counter and time stand in. The suffix
    // need not be unguessable or unique, since CreateTemporary opens exclusively and tries again
    // on a clash.
    if (::getrandom(&value, sizeof value, 0) != sizeof value) {
        static std::atomic<std::uint64_t> counter{0};
        value =
            (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter ^ static_cast<std::uint64_t>(::time(nullptr));
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Emits the lowest four bits first, so the result always has 16 digits: 0x1f becomes "f1"
    // followed by fourteen zeros.
    for (int i = 0; i < 16; ++i, value >>= 4) out += kHex[value & 15];
    return out;
}

}  // namespace

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

int FileHandle::Release() {
    // Gives up ownership: the handle is left at -1, so its destructor closes nothing and the
    // caller must close the result.
    int fd = fd_;
    fd_ = -1;
    return fd;
}

BeneathFolder::BeneathFolder(fs::path root, Resolver resolver)
    : root_(fs::absolute(std::move(root)).lexically_normal()), resolver_(resolver) {
    // A trailing slash leaves an empty last name; dropping it makes "/data/cache/" and
    // "/data/cache" the same root_.
    if (!root_.has_filename()) root_ = root_.parent_path();
    std::error_code ec;
    // The error code is not looked at, because the open below fails and reports the reason if the
    // folder is not there.
    fs::create_directories(root_, ec);
    // O_PATH gives a descriptor that serves only as a starting point for the *at calls. There is
    // no O_NOFOLLOW, so the root itself may be a link; links are refused from here down.
    rootFd_ = FileHandle(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd_) throw host::IoError("cannot open " + root_.string() + ": " + std::strerror(errno));
}

fs::path BeneathFolder::RelativeOf(const fs::path& path) const {
    const fs::path absolute = fs::absolute(path).lexically_normal();
    // Compares whole names, not characters: under "/data/cache", the path "/data/cachex" becomes
    // "../cachex" and is refused. The root itself gives ".", which NamesOf reduces to no names.
    const fs::path relative = absolute.lexically_relative(root_);
    if (relative.empty() || *relative.begin() == "..")
        throw host::IoError(absolute.string() + " is not below " + root_.string());
    return relative;
}

void BeneathFolder::Fail(const fs::path& relative, const char* action, int error) const {
    // A link shows up as ELOOP from either resolver; openat2 answers EXDEV when a path would leave
    // the root.
    if (error == ELOOP || error == EXDEV)
        throw host::IoError("refusing a link below " + root_.string() + ": " + relative.string());
    throw host::IoError(std::string("cannot ") + action + " " + (root_ / relative).string() + ": " +
                        std::strerror(error));
}

int BeneathFolder::OpenFolder(const fs::path& relative, bool create, FileHandle& folder) const {
    const auto names = NamesOf(relative);
    if (names.empty()) {
        // The caller's handle closes what it holds, so it gets a duplicate and rootFd_ stays open.
        folder = FileHandle(::fcntl(rootFd_.get(), F_DUPFD_CLOEXEC, 0));
        return folder ? 0 : errno;
    }
    // openat2 cannot make missing folders on the way, so creation always takes the walk below.
    if (!create && resolver_ == Resolver::Auto && kernelHasOpenat2) {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        int fd = Retrying([&] {
            return static_cast<int>(::syscall(SYS_openat2, rootFd_.get(), relative.c_str(), &how, sizeof how));
        });
        if (fd >= 0) {
            folder = FileHandle(fd);
            return 0;
        }
        // ENOSYS means the kernel lacks the call and EPERM can come from a system call filter;
        // both fall through to the walk. Other errors, such as ENOENT, are real answers about the
        // path and are returned.
        if (errno != ENOSYS && errno != EPERM) return errno;
        kernelHasOpenat2 = false;
    }
    FileHandle current(::fcntl(rootFd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!current) return errno;
    for (const auto& name : names) {
        // EEXIST is accepted because the open that follows decides whether the existing name is a
        // folder, a link or a file. Folders made before a later failure stay in place.
        if (create && ::mkdirat(current.get(), name.c_str(), 0755) != 0 && errno != EEXIST) return errno;
        int fd = Retrying(
            [&] { return ::openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
        // O_PATH with O_NOFOLLOW would hand out the link itself; O_DIRECTORY
        // turns that into ENOTDIR, which is told apart from a plain file here.
        if (fd < 0) return errno == ENOTDIR && IsLink(current.get(), name) ? ELOOP : errno;
        // The assignment closes the previous folder, so the walk holds just one descriptor between
        // steps.
        current = FileHandle(fd);
    }
    folder = std::move(current);
    return 0;
}

int BeneathFolder::OpenParent(const fs::path& relative, bool create, FileHandle& folder, std::string& leaf) const {
    auto names = NamesOf(relative);
    if (names.empty()) throw host::IoError("no file name: " + relative.string());
    // "a/b/c.bin" gives leaf "c.bin" and parent "a/b"; a single name leaves the parent empty,
    // which OpenFolder answers with the root.
    leaf = names.back();
    fs::path parent;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) parent /= names[i];
    return OpenFolder(parent, create, folder);
}

FileHandle BeneathFolder::Open(const fs::path& relative, int flags, mode_t mode) const {
    FileHandle folder;
    std::string leaf;
    // Missing parent folders are made only when the flags ask for creation.
    if (int error = OpenParent(relative, (flags & O_CREAT) != 0, folder, leaf)) Fail(relative, "open", error);
    // O_NOFOLLOW covers the last name, which OpenParent has not looked at; a link there fails with
    // ELOOP.
    int fd = Retrying([&] { return ::openat(folder.get(), leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode); });
    if (fd < 0) Fail(relative, "open", errno);
    return FileHandle(fd);
}

std::optional<FileHandle> BeneathFolder::OpenExisting(const fs::path& relative) const {
    FileHandle folder;
    std::string leaf;
    if (int error = OpenParent(relative, false, folder, leaf)) {
        // Only a missing folder counts as "no file"; a link or a permission error still throws.
        if (error == ENOENT) return std::nullopt;
        Fail(relative, "open", error);
    }
    int fd = Retrying([&] { return ::openat(folder.get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    if (fd < 0) Fail(relative, "open", errno);
    return FileHandle(fd);
}

void BeneathFolder::CreateFolders(const fs::path& relative) const {
    FileHandle folder;
    if (int error = OpenFolder(relative, true, folder)) Fail(relative, "create", error);
}

std::optional<std::int64_t> BeneathFolder::SizeOf(const fs::path& relative) const {
    FileHandle folder;
    std::string leaf;
    if (int error = OpenParent(relative, false, folder, leaf)) {
        if (error == ENOENT) return std::nullopt;
        Fail(relative, "open", error);
    }
    struct stat st {};
    if (::fstatat(folder.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return std::nullopt;
        Fail(relative, "inspect", errno);
    }
    if (S_ISLNK(st.st_mode)) Fail(relative, "inspect", ELOOP);
    // Folders, pipes and devices have no download length, so they answer like a missing file.
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

void BeneathFolder::Remove(const fs::path& relative) const {
    FileHandle folder;
    std::string leaf;
    if (int error = OpenParent(relative, false, folder, leaf)) {
        if (error == ENOENT) return;
        Fail(relative, "delete", error);
    }
    // With flags 0 this removes names other than folders; a folder in that place is an error.
    if (::unlinkat(folder.get(), leaf.c_str(), 0) != 0 && errno != ENOENT) Fail(relative, "delete", errno);
}

void BeneathFolder::Rename(const fs::path& from, const fs::path& to) const {
    FileHandle fromFolder, toFolder;
    std::string fromLeaf, toLeaf;
    // The source folder is opened first, so a missing one throws before folders for the target are
    // created.
    if (int error = OpenParent(from, false, fromFolder, fromLeaf)) Fail(from, "open", error);
    if (int error = OpenParent(to, true, toFolder, toLeaf)) Fail(to, "open", error);
    if (::renameat(fromFolder.get(), fromLeaf.c_str(), toFolder.get(), toLeaf.c_str()) != 0) {
        // Saved at once, since building the message may change errno.
        const int error = errno;
        throw host::IoError("cannot move " + (root_ / from).string() + " to " + (root_ / to).string() + ": " +
                            std::strerror(error));
    }
}

FileHandle BeneathFolder::CreateTemporary(const fs::path& relative, fs::path& name) const {
    FileHandle folder;
    std::string leaf;
    if (int error = OpenParent(relative, true, folder, leaf)) Fail(relative, "open", error);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // For "a.bin" this gives ".a.bin.", 16 hex digits and ".tmp".
        const std::string candidate = "." + leaf + "." + RandomSuffix() + ".tmp";
        int fd = Retrying([&] {
            return ::openat(folder.get(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0644);
        });
        if (fd >= 0) {
            name = relative.parent_path() / candidate;
            return FileHandle(fd);
        }
        // Only a taken name is worth another try; a full disk or missing permission would fail the
        // same way each time.
        if (errno != EEXIST) Fail(relative.parent_path() / candidate, "create", errno);
    }
    throw host::IoError("cannot find a free temporary name beside " + (root_ / relative).string());
}

std::optional<std::string> BeneathFolder::ReadWhole(const fs::path& relative) const {
    auto handle = OpenExisting(relative);
    if (!handle) return std::nullopt;
    std::string out;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(handle->get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(relative, "read", errno);
        if (n == 0) return out;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

void BeneathFolder::Replace(const fs::path& relative, std::string_view bytes) const {
    fs::path temporary;
    {
        // The inner block closes the temporary before it is renamed.
        FileHandle out = CreateTemporary(relative, temporary);
        try {
            WriteAll(out.get(), bytes.data(), bytes.size(), root_ / temporary);
        } catch (const host::IoError&) {
            // Removes the partly written temporary; the file at `relative` has not been touched
            // yet.
            Remove(temporary);
            throw;
        }
    }
    // Both names lie in the same folder, so rename(2) swaps the content in one step.
    Rename(temporary, relative);
}

void BeneathFolder::WriteAll(int fd, const void* bytes, std::size_t count, const fs::path& what) {
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::size_t done = 0;
    // write may take fewer bytes than offered, so each pass continues after those already
    // accepted.
    while (done < count) {
        ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw host::IoError("cannot write " + what.string() + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace resident::Game::Downloads
