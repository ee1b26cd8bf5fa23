#include "downloads/HotfixDllParts.h"

#include <libdeflate.h>
#include <zlib.h>

#include <limits>
#include <optional>
#include <stdexcept>

#include "downloads/StartupLoadBatch.h"
#include "host/Errors.h"
#include "host/text/Format.h"

namespace resident::Kestrel::Utility::Tools {
namespace {

using Bytes = HotfixDllParts::Bytes;

constexpr std::size_t kTrailerSize = 8;
constexpr std::uint8_t kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10;

[[noreturn]] void Invalid(const char* message) { throw host::InvalidDataError(message); }

std::uint32_t ReadUInt32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

Bytes Join(std::span<const Bytes> parts) {
    if (parts.size() != 2 && parts.size() != 3) Invalid("DLL 分片数量必须为 2 或 3");
    std::int32_t total = 0;
    for (const auto& part : parts) {
        if (part.empty()) Invalid("DLL 分片不完整");
        if (part.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - total))
            throw std::overflow_error("Arithmetic operation resulted in an overflow.");
        total += static_cast<std::int32_t>(part.size());
    }
    Bytes image;
    image.reserve(static_cast<std::size_t>(total));
    for (const auto& part : parts) image.insert(image.end(), part.begin(), part.end());
    return image;
}

// Offset of the deflate data after the member header (RFC 1952, 2.3.1).
std::size_t DeflateStart(const Bytes& gzip) {
    const std::size_t limit = gzip.size() - kTrailerSize;
    const std::uint8_t flags = gzip[3];
    if (flags & 0xE0) Invalid("DLL gzip 文件头不完整");
    std::size_t at = 10;
    if (flags & kFlagExtra) {
        if (at + 2 > limit) Invalid("DLL gzip 文件头不完整");
        at += 2 + (static_cast<std::size_t>(gzip[at]) | static_cast<std::size_t>(gzip[at + 1]) << 8);
    }
    for (std::uint8_t text : {kFlagName, kFlagComment}) {
        if (!(flags & text)) continue;
        while (at < limit && gzip[at] != 0) ++at;
        ++at;
    }
    if (flags & kFlagHeaderCrc) at += 2;
    if (at > limit) Invalid("DLL gzip 文件头不完整");
    return at;
}

[[noreturn]] void Corrupt() { throw host::InvalidDataError("DLL gzip data is corrupt (deflate stream or CRC-32)"); }

// The careful path, taken only when the fast inflate did not end exactly at
// ISIZE: inflates into the same buffer and then looks for one byte more, so
// that a short stream, a long stream and corrupt data are told apart.
void InflateSlowly(std::span<const std::uint8_t> deflate, Bytes& output) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw host::Error("inflateInit2 failed");
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    z.next_in = const_cast<Bytef*>(deflate.data());
    z.avail_in = static_cast<uInt>(deflate.size());
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    int result = Z_OK;
    while (z.avail_out > 0 && result == Z_OK) result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT) Corrupt();
    if (z.avail_out > 0) Invalid("DLL gzip 内容被截断");
    if (result == Z_STREAM_END) return;
    std::uint8_t extra = 0;
    z.next_out = &extra;
    z.avail_out = 1;
    result = inflate(&z, Z_NO_FLUSH);
    if (z.avail_out == 0) Invalid("DLL gzip 原始长度不匹配");
    if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT) Corrupt();
}

Bytes Inflate(const Bytes& gzip) {
    if (gzip.size() <= 17 || gzip[2] != 8) Invalid("DLL gzip 文件头不完整");
    const std::uint32_t isize = ReadUInt32(gzip.data() + gzip.size() - 4);
    if (isize == 0 || isize >= 0x80000000u) Invalid("DLL gzip 原始长度无效");
    const std::size_t start = DeflateStart(gzip);
    std::span<const std::uint8_t> deflate(gzip.data() + start, gzip.size() - kTrailerSize - start);

    Bytes output(isize);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (!decompressor) throw host::Error("libdeflate_alloc_decompressor failed");
    std::size_t produced = 0;
    libdeflate_result result = libdeflate_deflate_decompress(decompressor, deflate.data(), deflate.size(),
                                                             output.data(), output.size(), &produced);
    libdeflate_free_decompressor(decompressor);
    if (result != LIBDEFLATE_SUCCESS || produced != output.size()) InflateSlowly(deflate, output);

    const std::uint32_t crc = ReadUInt32(gzip.data() + gzip.size() - kTrailerSize);
    if (libdeflate_crc32(0, output.data(), output.size()) != crc) Corrupt();
    return output;
}

}  // namespace

HotfixDllParts::HotfixDllParts(std::int32_t count) : state_(std::make_shared<State>()) {
    if (count != 2 && count != 3)
        throw host::ArgumentError("Specified argument was out of the range of valid values. (Parameter 'count')");
    state_->_parts.resize(static_cast<std::size_t>(count));
}

std::string HotfixDllParts::PartName(std::int32_t index) { return host::Format(PartNameFormat, index); }

HotfixDllParts::Bytes HotfixDllParts::Decode(std::span<const Bytes> parts) {
    Bytes image = Join(parts);
    if (image.size() < 2 || image[0] != 0x1F || image[1] != 0x8B) return image;
    return Inflate(image);
}

host::Task<HotfixDllParts::Bytes> HotfixDllParts::LoadAsync(PartLoader loadPart, Validate validate) {
    host::TaskCompletionSource<Bytes> waiter;
    if (state_->_pending) {
        state_->_pending->waiters.push_back(waiter);
        return waiter.task();
    }
    auto pending = std::make_shared<Pending>();
    pending->waiters.push_back(waiter);
    state_->_pending = pending;
    Complete(state_, pending, std::move(loadPart), std::move(validate));
    return waiter.task();
}

host::Task<void> HotfixDllParts::Complete(std::shared_ptr<State> state, std::shared_ptr<Pending> pending,
                                          PartLoader loadPart, Validate validate) {
    std::optional<Bytes> image;
    std::exception_ptr error;
    try {
        host::Task<Bytes> core = CoreLoad(state, std::move(loadPart), std::move(validate));
        image = co_await core;
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared before anyone resumes, so a caller reacting to the outcome
    // starts a fresh attempt.
    if (state->_pending == pending) state->_pending.reset();
    for (auto& waiter : pending->waiters) {
        if (error)
            waiter.TrySetException(error);
        else
            waiter.TrySetResult(*image);
    }
}

host::Task<HotfixDllParts::Bytes> HotfixDllParts::CoreLoad(std::shared_ptr<State> state, PartLoader loadPart,
                                                           Validate validate) {
    // Operands are named rather than temporaries in the co_await expression:
    // g++ 12 destroys such temporaries wrongly across the suspension.
    StartupLoadBatch::Load load = [state, loadPart](std::int32_t i) { return LoadPart(state, loadPart, i); };
    host::Task<void> batch = StartupLoadBatch::Run(static_cast<std::int32_t>(state->_parts.size()), kConcurrency, load);
    co_await batch;
    // The parts go as soon as they are joined, whatever the outcome, so a
    // bad image or a refused one reloads every part next time and the parts
    // are not held beside the image while it is validated.
    Bytes image;
    try {
        image = Decode(state->_parts);
    } catch (...) {
        EmptySlots(*state);
        throw;
    }
    EmptySlots(*state);
    if (validate) validate(image);
    co_return image;
}

void HotfixDllParts::EmptySlots(State& state) {
    for (auto& part : state._parts) Bytes().swap(part);
}

host::Task<void> HotfixDllParts::LoadPart(std::shared_ptr<State> state, PartLoader loadPart, std::int32_t index) {
    if (!state->_parts[static_cast<std::size_t>(index)].empty()) co_return;
    host::Task<Bytes> load = loadPart(index);
    Bytes part = co_await load;
    if (part.empty()) throw host::InvalidDataError(host::Format("DLL 分片 {0} 为空", index));
    state->_parts[static_cast<std::size_t>(index)] = std::move(part);
}

}  // namespace resident::Kestrel::Utility::Tools
