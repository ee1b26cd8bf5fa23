#include "downloads/HotfixDllParts.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "downloads/GzipPartsInflater.h"
#include "downloads/StartupLoadBatch.h"
#include "host/Errors.h"
#include "host/text/Format.h"

namespace resident::Kestrel::Utility::Tools {
namespace {

using Bytes = HotfixDllParts::Bytes;

[[noreturn]] void Invalid(const char* message) {
    throw host::InvalidDataError(message);
}

// The parts' total length; throws the fixed messages for a wrong count or
// an empty part.
std::int32_t CheckParts(std::span<const Bytes> parts) {
    if (parts.size() != 2 && parts.size() != 3) Invalid("DLL 分片数量必须为 2 或 3");
    std::int32_t total = 0;
    for (const auto& part : parts) {
        if (part.empty()) Invalid("DLL 分片不完整");
        if (part.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - total))
            throw std::overflow_error("Arithmetic operation resulted in an overflow.");
        total += static_cast<std::int32_t>(part.size());
    }
    return total;
}

// Every part must be the one the signed record lists, before any byte of it
// is joined or inflated.
void CheckAgainstRecord(std::span<const Bytes> parts, const host::codeload::MainLogicRecord& record) {
    if (parts.size() != record.parts.size())
        throw host::InvalidDataError(host::Format("main-logic parts: {0} arrived, the signed record lists {1}",
                                                  parts.size(), record.parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (std::string why = record.CheckPart(i, parts[i]); !why.empty()) throw host::InvalidDataError(why);
}

Bytes Join(std::span<const Bytes> parts, std::int32_t total) {
    Bytes image;
    image.reserve(static_cast<std::size_t>(total));
    for (const auto& part : parts) image.insert(image.end(), part.begin(), part.end());
    return image;
}

// The byte at `offset` of the parts taken as one image.
std::uint8_t ByteAt(std::span<const Bytes> parts, std::size_t offset) {
    for (const auto& part : parts) {
        if (offset < part.size()) return part[offset];
        offset -= part.size();
    }
    return 0;
}

std::uint32_t StoredSize(std::span<const Bytes> parts, std::size_t total) {
    std::uint32_t isize = 0;
    for (std::size_t i = 0; i < 4; ++i) isize |= static_cast<std::uint32_t>(ByteAt(parts, total - 4 + i)) << (8 * i);
    return isize;
}

// Inflates the parts into at most `limit` bytes. Without a signed record the
// output grows with what the stream really yields, so a size claimed by the
// gzip trailer alone never decides an allocation; a size the signed record
// vouches for is allocated at once.
Bytes InflateParts(std::span<const Bytes> parts, std::uint32_t limit, bool vouched) {
    Bytes image;
    switch (GzipPartsInflater::InflateWhole(parts, limit, vouched, image)) {
        case GzipPartsInflater::Outcome::Done:
            return image;
        case GzipPartsInflater::Outcome::BadHeader:
            Invalid("DLL gzip 文件头不完整");
        case GzipPartsInflater::Outcome::Truncated:
            Invalid("DLL gzip 内容被截断");
        case GzipPartsInflater::Outcome::Overflow:
            Invalid("DLL gzip 原始长度不匹配");
        case GzipPartsInflater::Outcome::Corrupt:
            break;
    }
    Invalid("DLL gzip data is corrupt (deflate stream or CRC-32)");
}

Bytes InflateImage(std::span<const Bytes> parts, std::size_t total, const host::codeload::MainLogicRecord* record) {
    if (total <= 17 || ByteAt(parts, 2) != 8) Invalid("DLL gzip 文件头不完整");
    const std::uint32_t isize = StoredSize(parts, total);
    if (isize == 0 || isize >= 0x80000000u) Invalid("DLL gzip 原始长度无效");
    if (record && isize != record->imageSize)
        throw host::InvalidDataError(host::Format(
            "main-logic image: the gzip trailer claims {0} bytes, the signed record {1}", isize, record->imageSize));
    return InflateParts(parts, isize, record != nullptr);
}

}  // namespace

HotfixDllParts::HotfixDllParts(std::int32_t count) : state_(std::make_shared<State>()) {
    if (count != 2 && count != 3)
        throw host::ArgumentError("Specified argument was out of the range of valid values. (Parameter 'count')");
    state_->_parts.resize(static_cast<std::size_t>(count));
}

std::string HotfixDllParts::PartName(std::int32_t index) {
    return host::Format(PartNameFormat, index);
}

HotfixDllParts::Bytes HotfixDllParts::Decode(std::span<const Bytes> parts, const Record* record) {
    const std::int32_t total = CheckParts(parts);
    if (record) CheckAgainstRecord(parts, *record);
    const auto size = static_cast<std::size_t>(total);
    if (size >= 2 && ByteAt(parts, 0) == 0x1F && ByteAt(parts, 1) == 0x8B) return InflateImage(parts, size, record);
    if (record && (record->compressed || record->imageSize != size))
        throw host::InvalidDataError("main-logic image: not the compressed image the signed record describes");
    return Join(parts, total);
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
        image = Decode(state->_parts, state->record ? &*state->record : nullptr);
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
