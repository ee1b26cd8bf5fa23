/*
 * Serves in-memory files over loopback HTTP and spoils the replies on request. A GET is recorded,
 * looked up and given one fault, which either settles the whole reply or alters the range, headers
 * or body on the way to ServeBody. Bodies leave piece by piece through Send, where pausing and
 * byte counting happen. Handlers run on httplib's worker threads while the test calls the setters
 * and getters, so files, faults, the request log and the pause state share one mutex; the byte
 * total and the stop flag are atomic.
 */
#include "support/TestHttpServer.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <set>
#include <stdexcept>

#include "host/crypto/Gzip.h"
#include "host/net/HttpClient.h"

namespace resident::host::test {
namespace {

// Largest single write. Pauses are checked between pieces, so a hold can come later than asked:
// for a single transfer, a limit of 100000 bytes holds at 131072.
constexpr std::size_t kPiece = 64 * 1024;

struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // inclusive
};

// "bytes=S-E" or "bytes=S-"; anything else is treated as no range.
bool ParseRangeHeader(const std::string& header, std::uint64_t size, ByteRange& range) {
    constexpr std::string_view prefix = "bytes=";
    if (header.compare(0, prefix.size(), prefix) != 0) return false;
    std::string_view rangeText = std::string_view(header).substr(prefix.size());
    std::size_t dash = rangeText.find('-');
    if (dash == std::string_view::npos) return false;
    auto first = rangeText.substr(0, dash);
    auto last = rangeText.substr(dash + 1);
    // An empty start is a parse error, so a suffix range such as "bytes=-500" counts as no range.
    if (std::from_chars(first.data(), first.data() + first.size(), range.start).ec != std::errc()) return false;
    // An open end means the last byte, and the zero check keeps size - 1 from wrapping. For a
    // 1000-byte file, "bytes=900-" and "bytes=900-5000" both end at 999.
    range.end = size == 0 ? 0 : size - 1;
    if (!last.empty()) {
        std::uint64_t end = 0;
        if (std::from_chars(last.data(), last.data() + last.size(), end).ec != std::errc()) return false;
        range.end = std::min(range.end, end);
    }
    return true;
}

std::string ContentRange(std::uint64_t start, std::uint64_t end, const std::string& total) {
    return "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" + total;
}

std::shared_ptr<const std::string> Gzip(std::string_view data) {
    auto packed = crypto::GzipCompress(crypto::AsBytes(data));
    return std::make_shared<const std::string>(packed.begin(), packed.end());
}

}  // namespace

TestHttpServer::TestHttpServer(int threads) : server_(std::make_unique<httplib::Server>()) {
    std::size_t poolSize = static_cast<std::size_t>(threads);
    // httplib takes ownership of the queue it is handed.
    server_->new_task_queue = [poolSize] { return new httplib::ThreadPool(poolSize); };
    server_->set_keep_alive_max_count(1000);
    // Idle keep-alive connections hold a worker until this runs out, which
    // bounds how long stopping can take while a client still holds one.
    server_->set_keep_alive_timeout(2);
    server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { HandleGet(req, res); });
    server_->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        Record(req);
        res.status = 200;
        res.set_content("ok", "text/plain");
    });
    // Binding here, before the thread starts, makes the port known as soon as the constructor
    // returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test server could not bind to 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Gives the listening thread about a second (500 waits of 2 ms) to come up, then carries on
    // regardless.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TestHttpServer::~TestHttpServer() {
    // Raised before Resume, so a handler woken from a hold sees it and drops its body instead of
    // sending on.
    stopping_ = true;
    Resume();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string TestHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TestHttpServer::AddFile(const std::string& path, std::string content) {
    std::lock_guard lock(mutex_);
    files_[path] = std::make_shared<const std::string>(std::move(content));
}

void TestHttpServer::SetStatus(const std::string& path, int status) {
    std::lock_guard lock(mutex_);
    statuses_[path] = status;
}

void TestHttpServer::SetFault(HttpFault fault, int times) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    faultTimes_ = times;
    // TakeFault prefers the sequence, so a leftover one would hide the new fault.
    faultSequence_.clear();
}

void TestHttpServer::SetFaults(std::vector<HttpFault> faults) {
    std::lock_guard lock(mutex_);
    // Stops an earlier SetFault from coming back once the list has run out.
    faultTimes_ = 0;
    // Kept in reverse so that pop_back hands the faults out in the given order.
    faultSequence_.assign(faults.rbegin(), faults.rend());
}

HttpFault TestHttpServer::TakeFault() {
    std::lock_guard lock(mutex_);
    if (!faultSequence_.empty()) {
        HttpFault next = faultSequence_.back();
        faultSequence_.pop_back();
        return next;
    }
    if (faultTimes_ == 0) return HttpFault::None;
    // A negative count is never lowered, so that fault lasts until another call replaces it.
    if (faultTimes_ > 0) --faultTimes_;
    return fault_;
}

void TestHttpServer::PauseAfterBytes(std::uint64_t bytes) {
    PauseAfterBytes(bytes, "");
}

void TestHttpServer::PauseAfterBytes(std::uint64_t bytes, const std::string& path) {
    std::lock_guard lock(mutex_);
    // Compared with the bytes counted since the last ResetCounters, not since this call.
    pauseAfter_ = bytes;
    pausePath_ = path;
}

bool TestHttpServer::WaitUntilPaused(double timeoutSeconds) {
    // Returns at once if a body is already held; otherwise Send's signal wakes it.
    std::unique_lock lock(mutex_);
    return pauseChanged_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] { return paused_; });
}

bool TestHttpServer::isPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void TestHttpServer::Resume() {
    {
        std::lock_guard lock(mutex_);
        // The limit is lifted along with the flag, or the next piece would be held again at once.
        pauseAfter_ = UINT64_MAX;
        paused_ = false;
    }
    pauseChanged_.notify_all();
}

int TestHttpServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(requests_.size());
}

int TestHttpServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    // Requests on one kept-alive connection share a remote port, so three of them count as one
    // connection.
    std::set<int> ports;
    for (const auto& r : requests_) ports.insert(r.remotePort);
    return static_cast<int>(ports.size());
}

std::vector<RecordedRequest> TestHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::uint64_t TestHttpServer::bytesSentFor(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = bytesByPath_.find(path);
    return it == bytesByPath_.end() ? 0 : it->second;
}

void TestHttpServer::ResetCounters() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    bytesByPath_.clear();
    bytesSent_ = 0;
}

void TestHttpServer::Record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    requests_.push_back({req.method, req.path, req.get_header_value("Range"), req.get_header_value("Accept-Encoding"),
                         req.get_header_value("Content-Type"), req.body, req.remote_port});
}

// Sleeps in 10 ms steps so that destruction need not wait out a long stall. Returns false when cut
// short.
bool TestHttpServer::Sleep(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (stopping_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Writes at most one piece. httplib calls the content provider again with a larger offset until
// the body is out, which is what repeats the pause check; returning false aborts the transfer.
bool TestHttpServer::Send(const std::string& data, std::size_t offset, std::size_t length, httplib::DataSink& sink,
                          const std::string& path) {
    {
        std::unique_lock lock(mutex_);
        const bool held =
            pausePath_.empty() ? bytesSent_ >= pauseAfter_ : path == pausePath_ && bytesByPath_[path] >= pauseAfter_;
        if (held) {
            paused_ = true;
            pauseChanged_.notify_all();
            // The mutex is released during the wait, so Resume can get in. On a timeout the piece
            // is sent anyway.
            pauseChanged_.wait_for(lock, std::chrono::seconds(20), [this] { return !paused_ || stopping_.load(); });
        }
    }
    if (stopping_) return false;
    std::size_t piece = std::min(length, kPiece);
    // Bytes are counted only after the write succeeds.
    if (!sink.write(data.data() + offset, piece)) return false;
    bytesSent_ += piece;
    std::lock_guard lock(mutex_);
    bytesByPath_[path] += piece;
    return true;
}

void TestHttpServer::ServeBody(httplib::Response& res, std::shared_ptr<const std::string> body, long status,
                               HttpFault fault, const std::string& path) {
    res.status = static_cast<int>(status);
    const std::size_t size = body->size();
    if (fault == HttpFault::CutShort || fault == HttpFault::OneByteLong) {
        // Chunked, so the client cannot tell from a length that the body is wrong.
        std::size_t sendSize = fault == HttpFault::CutShort ? size - 1 : size + 1;
        // A 10-byte body goes out as its first 9 bytes, or as 11 with an "x" at the end.
        auto padded = std::make_shared<std::string>(*body);
        padded->resize(sendSize, 'x');
        res.set_chunked_content_provider("application/octet-stream",
                                         [this, padded, path](std::size_t offset, httplib::DataSink& sink) {
                                             // A chunked provider is called until it says done,
                                             // which sends the final chunk and makes the wrong
                                             // length look like a normal end.
                                             if (offset >= padded->size()) {
                                                 sink.done();
                                                 return true;
                                             }
                                             return Send(*padded, offset, padded->size() - offset, sink, path);
                                         });
        return;
    }
    // Announces the full size as the length, whatever the fault does later. The provider runs
    // after the handler has returned, so it holds its own reference to the body.
    res.set_content_provider(
        size, "application/octet-stream",
        [this, body, fault, path](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            if (fault == HttpFault::Stall && offset == 0) {
                Sleep(stallSeconds);
                return false;
            }
            // A 1000-byte body stops at exactly 500: the limit below trims the last write, and the
            // next call, at offset 500, fails here.
            if (fault == HttpFault::DropMidBody && offset >= body->size() / 2) return false;
            std::size_t limit = fault == HttpFault::DropMidBody ? body->size() / 2 : body->size();
            return Send(*body, offset, std::min(length, limit - offset), sink, path);
        });
}

void TestHttpServer::HandleGet(const httplib::Request& req, httplib::Response& res) {
    Record(req);
    // httplib would cut the body to the requested range by itself; this
    // server answers ranges (and misanswers them) on its own.
    const_cast<httplib::Request&>(req).ranges.clear();

    std::shared_ptr<const std::string> file;
    int status = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = files_.find(req.path);
        // Sharing the pointer lets the body be sent without the lock, even if AddFile replaces the
        // file meanwhile.
        if (it != files_.end()) file = it->second;
        auto set = statuses_.find(req.path);
        if (set != statuses_.end()) status = set->second;
    }
    if (!file) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    if (status != 0) {
        res.status = status;
        res.set_content(*file, "application/octet-stream");
        return;
    }
    // Taken only after the 404 and fixed-status replies, so those use up no fault.
    const HttpFault fault = TakeFault();
    const std::uint64_t size = file->size();
    const std::string total = std::to_string(size);

    switch (fault) {
        case HttpFault::ServerError:
            res.status = 503;
            res.set_content("unavailable", "text/plain");
            return;
        case HttpFault::Status416:
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + total);
            return;
        case HttpFault::GzipWhole:
            res.set_header("Content-Encoding", "gzip");
            // The fault is fully applied by now, so ServeBody gets None.
            ServeBody(res, Gzip(*file), 200, HttpFault::None, req.path);
            return;
        case HttpFault::GzipLabelWhole:
            res.set_header("Content-Encoding", "gzip");
            ServeBody(res, file, 200, HttpFault::None, req.path);
            return;
        default:
            break;
    }

    ByteRange range;
    const bool ranged = fault != HttpFault::IgnoreRange && ParseRangeHeader(req.get_header_value("Range"), size, range);
    // Faults that alter a range have no effect on a whole-file reply, though they are still used
    // up. Those that ServeBody handles apply here too.
    if (!ranged) {
        ServeBody(res, file, 200, fault, req.path);
        return;
    }
    // Also keeps the slice arithmetic below in bounds. An empty file ends here for every parsed
    // range, since even start 0 is past its end.
    if (range.start >= size || range.end < range.start) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + total);
        return;
    }
    // Done before the slice is cut, so header and body agree on the shorter range: 0-99 becomes
    // 0-49.
    if (fault == HttpFault::ShortRange) range.end = range.start + (range.end - range.start) / 2;
    auto slice = std::make_shared<const std::string>(file->substr(range.start, range.end - range.start + 1));

    std::string contentRange = ContentRange(range.start, range.end, total);
    if (fault == HttpFault::WrongStart) contentRange = ContentRange(range.start + 1, range.end, total);
    if (fault == HttpFault::WrongTotal) contentRange = ContentRange(range.start, range.end, std::to_string(size + 1));
    if (fault == HttpFault::StarTotal) contentRange = ContentRange(range.start, range.end, "*");
    res.set_header("Content-Range", contentRange);
    // Content-Range keeps describing the uncompressed bytes, while the length sent is that of the
    // compressed slice.
    if (fault == HttpFault::GzipRange) {
        res.set_header("Content-Encoding", "gzip");
        slice = Gzip(*slice);
    }
    // Added after the header is set, so a range of 100 bytes arrives with a body of 101.
    if (fault == HttpFault::LongBody) slice = std::make_shared<const std::string>(*slice + "x");
    ServeBody(res, slice, 206, fault, req.path);
}

bool RunFramesUntil(const std::function<void()>& frame, const std::function<bool()>& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Checked before the deadline, so a condition that already holds runs no frame, and one met by
    // the last frame still counts even if time has run out.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        frame();
        net::HttpClient::Current().Wait(2);
    }
    return true;
}

}  // namespace resident::host::test
