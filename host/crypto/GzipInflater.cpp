/*
 * Inflates one gzip member chunk by chunk, passing output to the sink through a fixed buffer. Feed
 * drives zlib and moves the state on, and Finish turns a member that is still open into a failure.
 * The sink receives bytes before the trailer has been checked, so its output counts as verified
 * only once Finish returns Finished. A failure lasts until Reset.
 */
#include "host/crypto/GzipInflater.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

#include "host/Errors.h"

namespace resident::host::crypto {
namespace {

// Window bits 15 plus 16 selects the gzip wrapper and nothing else.
constexpr int kGzipWindowBits = 15 + 16;
// The most one sink call can receive: 150,000 bytes from a single member take at least three
// calls.
constexpr std::size_t kOutputChunk = std::size_t{64} * 1024;

}  // namespace

// zlib's internal state points back to its z_stream, so this object must stay at one address;
// moving a GzipInflater moves only the pointer to it.
struct GzipInflater::Stream {
    z_stream z{};
    std::array<std::uint8_t, kOutputChunk> output{};

    Stream() {
        if (inflateInit2(&z, kGzipWindowBits) != Z_OK) throw Error("inflateInit2 failed");
    }
    ~Stream() { inflateEnd(&z); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

GzipInflater::GzipInflater(Sink sink) : sink_(std::move(sink)), stream_(std::make_unique<Stream>()) {}

// These are defaulted here because destroying a Stream needs its full definition. A moved-from
// inflater has no stream and must be assigned to before it is fed or reset.
GzipInflater::~GzipInflater() = default;
GzipInflater::GzipInflater(GzipInflater&&) noexcept = default;
GzipInflater& GzipInflater::operator=(GzipInflater&&) noexcept = default;

void GzipInflater::Reset() {
    inflateReset(&stream_->z);
    state_ = InflateState::NeedInput;
    error_.clear();
    bytesIn_ = 0;
    bytesOut_ = 0;
}

InflateState GzipInflater::Fail(std::string message) {
    state_ = InflateState::Failed;
    error_ = std::move(message);
    return state_;
}

InflateState GzipInflater::Feed(ByteSpan chunk) {
    // An empty chunk is harmless even after the end, but a later non-empty one turns Finished into
    // Failed.
    if (state_ == InflateState::Failed || chunk.empty()) return state_;
    if (state_ == InflateState::Finished) return Fail("data after the end of the gzip member");

    z_stream& z = stream_->z;
    while (!chunk.empty()) {
        const auto piece = std::min<std::size_t>(chunk.size(), std::numeric_limits<uInt>::max());
        // zlib's next_in is not const-qualified but is never written through.
        z.next_in = const_cast<Bytef*>(chunk.data());
        z.avail_in = static_cast<uInt>(piece);
        int result = Z_OK;
        do {
            z.next_out = stream_->output.data();
            z.avail_out = static_cast<uInt>(stream_->output.size());
            result = inflate(&z, Z_NO_FLUSH);
            if (result == Z_NEED_DICT) return Fail("gzip data asks for a preset dictionary");
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                return Fail(z.msg != nullptr ? z.msg : "corrupt gzip data");
            }
            const std::size_t produced = stream_->output.size() - z.avail_out;
            if (produced > 0) {
                bytesOut_ += produced;
                try {
                    sink_(ByteSpan(stream_->output.data(), produced));
                } catch (...) {
                    // zlib has already moved past this input, so feeding it again could not
                    // recover the lost piece; the state is failed before the exception goes on.
                    Fail("the output sink threw");
                    throw;
                }
            }
        } while (result == Z_OK && (z.avail_in > 0 || z.avail_out == 0));

        const std::size_t consumed = piece - z.avail_in;
        // Counts only bytes zlib took: with a 100-byte member in a 120-byte chunk, this adds 100
        // and the other 20 cause the failure below.
        bytesIn_ += consumed;
        chunk = chunk.subspan(consumed);
        if (result == Z_STREAM_END) {
            state_ = InflateState::Finished;
            if (!chunk.empty()) return Fail("data after the end of the gzip member");
            return state_;
        }
        // Z_BUF_ERROR with input left cannot happen while output space exists,
        // so an unconsumed piece here means zlib stopped making progress.
        if (consumed == 0 && !chunk.empty()) return Fail("gzip inflation made no progress");
    }
    return state_;
}

InflateState GzipInflater::Finish() {
    if (state_ == InflateState::NeedInput) {
        return Fail(bytesIn_ == 0 ? "no gzip data" : "gzip data is truncated");
    }
    return state_;
}

}  // namespace resident::host::crypto
