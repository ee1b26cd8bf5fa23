#include "host/app/PackagedFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "host/app/RelativePath.h"
#include "host/log/Log.h"

namespace resident::host {
namespace {

// Control bytes (the NUL above all) would garble the log line.
std::string Printable(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        out += "\\x";
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string_view PackagedFiles::RefusalReason(std::string_view relativePath) {
    using F = RelativePath::Fault;
    switch (RelativePath::Check(relativePath, RelativePath::Rules::StayInside)) {
        case F::None:
            return {};
        case F::Empty:
            return "the path is empty";
        case F::NulCharacter:
            return "the path contains a NUL byte";
        case F::Backslash:
            return "the path contains a backslash";
        case F::Absolute:
            return "the path is absolute";
        case F::ParentSegment:
            return "the path leaves the application folder through \"..\"";
        // Only the plain rules refuse these.
        case F::Colon:
        case F::EmptySegment:
        case F::CurrentSegment:
            return {};
    }
    return {};
}

std::optional<std::filesystem::path> PackagedFiles::Resolve(std::string_view relativePath) const {
    if (auto reason = RefusalReason(relativePath); !reason.empty()) {
        Log::Warning("[Application] Refused packaged file \"" + Printable(relativePath) + "\": " + std::string(reason) +
                     ".");
        return std::nullopt;
    }
    if (root_.empty()) {
        Log::Warning("[Application] No application folder is configured; cannot read \"" + Printable(relativePath) +
                     "\".");
        return std::nullopt;
    }
    return root_ / std::filesystem::path(relativePath);
}

std::optional<std::string> PackagedFiles::Read(std::string_view relativePath) const {
    auto path = Resolve(relativePath);
    if (!path || !IsRegularFile(*path)) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool PackagedFiles::Exists(std::string_view relativePath) const {
    auto path = Resolve(relativePath);
    return path && IsRegularFile(*path);
}

}  // namespace resident::host
