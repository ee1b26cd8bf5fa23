/*
 * Supplies the download tests with repeatable content, bundle headers, download objects and plain
 * file access. A test usually makes content, derives the object from it and writes the same or
 * altered bytes to disk, so it controls exactly where file and object disagree.
 */
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "downloads/DownloadObject.h"
#include "host/crypto/Hasher.h"
#include "host/tasks/Task.h"

namespace resident {

// Content and objects shared by the download tests.
namespace Game::Downloads::test {

// A linear congruential generator with 32-bit wraparound: the same size and seed give the same
// bytes. It takes the top byte of each state because the low bits repeat after short periods.
inline std::string Content(std::size_t size, unsigned seed = 1) {
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// The 41-byte bundle header in front of `payload`, digest over the payload.
inline std::string WithBundleHeader(const std::string& payload, std::int64_t totalOverride = -1) {
    std::string digest = host::crypto::Md5Hex(payload);
    // The total counts the header too, so 500 payload bytes give 541. An override of zero or more
    // makes the header state another size while the data stays the same.
    std::int64_t total = totalOverride >= 0 ? totalOverride : static_cast<std::int64_t>(payload.size()) + 41;
    std::string out(1, static_cast<char>(32));
    out += digest;
    // Eight bytes, lowest first: 541 is 0x21D and is written as 1D 02, then six zeros.
    for (int i = 0; i < 8; ++i) out += static_cast<char>((static_cast<std::uint64_t>(total) >> (8 * i)) & 0xFF);
    return out + payload;
}

// What a finished download task threw, or "" when it threw nothing.
inline std::string ErrorText(const host::Task<std::string>& task) {
    try {
        task.result();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

inline DownloadObject ObjectFor(const std::filesystem::path& target, const std::string& content, bool sha256 = false) {
    std::string digest = sha256 ? host::crypto::Sha256Hex(content) : host::crypto::Md5Hex(content);
    return DownloadObject(target.string(), static_cast<std::int64_t>(content.size()), digest, sha256, false);
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content can be read back as
    // soon as the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A file that cannot be opened reads as an empty string, not as an error.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace Game::Downloads::test

}  // namespace resident
