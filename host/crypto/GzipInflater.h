#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/crypto/Bytes.h"

namespace resident::host::crypto {

enum class InflateState {
    NeedInput,  // the member has not ended yet; feed more
    Finished,   // the member ended and its CRC-32 and length matched
    Failed,     // corrupt, truncated, or followed by extra bytes; see error()
};

// Streaming gzip (RFC 1952) decompressor over zlib for data that arrives in
// pieces, such as a download. Exactly one member is expected: bytes after its
// trailer are an error rather than silently ignored.
class GzipInflater {
public:
    // Receives decompressed bytes as they are produced; the span is only
    // valid during the call.
    using Sink = std::function<void(ByteSpan)>;

    explicit GzipInflater(Sink sink);
    ~GzipInflater();
    GzipInflater(GzipInflater&&) noexcept;
    GzipInflater& operator=(GzipInflater&&) noexcept;
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    InflateState Feed(ByteSpan chunk);
    // Declares the end of the input: a member that has not ended is truncated.
    InflateState Finish();
    // Starts over for a new stream with the same sink.
    void Reset();

    InflateState state() const { return state_; }
    const std::string& error() const { return error_; }
    std::uint64_t bytesIn() const { return bytesIn_; }
    std::uint64_t bytesOut() const { return bytesOut_; }

private:
    struct Stream;
    InflateState Fail(std::string message);

    Sink sink_;
    std::unique_ptr<Stream> stream_;
    InflateState state_ = InflateState::NeedInput;
    std::string error_;
    std::uint64_t bytesIn_ = 0;
    std::uint64_t bytesOut_ = 0;
};

}  // namespace resident::host::crypto
