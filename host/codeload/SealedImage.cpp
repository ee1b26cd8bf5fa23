/*
 * Copies an image into a memory file, seals it and offers it for checking and for loading by path.
 * Writing must be finished before the seals go on, since F_SEAL_WRITE makes later writes fail.
 * Verify and path use the same descriptor, which the object owns, so a path is good only while the
 * object lives.
 */
#include "host/codeload/SealedImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/Errors.h"

namespace resident::host::codeload {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw IoError("main-logic image: " + what + ": " + std::strerror(errno));
}

constexpr int kSeals = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL;

}  // namespace

SealedImage::SealedImage(crypto::ByteSpan image) : size_(image.size()) {
    fd_ = memfd_create(kName, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd_ < 0) Fail("cannot create the memory file");
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    while (written < image.size()) {
        const ssize_t n = write(fd_, image.data() + written, image.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // by hand.
            close(fd_);
            Fail("cannot write the memory file");
        }
        written += static_cast<std::size_t>(n);
    }
    if (fcntl(fd_, F_ADD_SEALS, kSeals) != 0 || fcntl(fd_, F_GET_SEALS) != kSeals) {
        close(fd_);
        Fail("cannot seal the memory file");
    }
}

SealedImage::~SealedImage() {
    if (fd_ >= 0) close(fd_);
}

bool SealedImage::Verify(crypto::ByteSpan signature, const crypto::Ed25519PublicKey& publicKey) const {
    // mmap refuses a length of zero, so an empty image answers false here instead of throwing.
    if (size_ == 0) return false;
    void* view = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (view == MAP_FAILED) Fail("cannot read the memory file");
    const bool valid =
        crypto::Ed25519Verify(crypto::ByteSpan(static_cast<const std::uint8_t*>(view), size_), signature, publicKey);
    munmap(view, size_);
    return valid;
}

std::string SealedImage::path() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace resident::host::codeload
