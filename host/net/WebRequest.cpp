/*
 * Carries one request from its settings to a final result through a libcurl easy handle.
 * SendWebRequest copies the settings onto the handle and gives it to the current HttpClient, whose
 * pump makes libcurl call back into OnHeaderLine and OnBody. The client then calls Finish, which
 * turns the curl code and the status into a WebRequestResult, and Complete wakes whoever waits on
 * the operation. Headers, body and limits must be set before sending. While client_ is set the
 * client may hold a pointer to this request, so Abort has to take it out before the handle is
 * released.
 */
#include "host/net/WebRequest.h"

#include <curl/curl.h>

#include <charconv>

#include "host/net/DownloadReceiver.h"
#include "host/net/HttpClient.h"
#include "host/text/Strings.h"

namespace resident::host::net {

struct WebRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() : easy(curl_easy_init()) {}
    ~Transfer() {
        // The handle goes before the header list, since it refers to the list without owning it.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
};

namespace {

bool IsHttpUrl(std::string_view url) {
    return StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://");
}

}  // namespace

// Free functions so libcurl can call them; they forward to the private members.
struct WebRequestCallbacks {
    static std::size_t Header(WebRequest& r, std::string_view line) { return r.OnHeaderLine(line); }
    static std::size_t Body(WebRequest& r, const char* data, std::size_t size) { return r.OnBody(data, size); }
};

namespace {

std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* user) {
    return WebRequestCallbacks::Header(*static_cast<WebRequest*>(user), {data, size * count});
}

std::size_t BodyCallback(char* data, std::size_t size, std::size_t count, void* user) {
    return WebRequestCallbacks::Body(*static_cast<WebRequest*>(user), data, size * count);
}

}  // namespace

// isHttp_ is computed from url_, as the parameter has been moved from by then; this relies on url_
// being declared first.
WebRequest::WebRequest(std::string url, std::string method)
    : url_(std::move(url)), method_(std::move(method)), isHttp_(IsHttpUrl(url_)) {}

WebRequest::~WebRequest() {
    Dispose();
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_unique<WebRequest>(std::move(url), "GET");
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, std::string body) {
    auto request = std::make_unique<WebRequest>(std::move(url), "POST");
    request->SetBody(std::move(body));
    return request;
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    std::string line(name);
    // "Name;" is libcurl's way of sending a header with an empty value.
    line += value.empty() ? ";" : ": ";
    line += value;
    requestHeaders_.push_back(std::move(line));
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    auto it = responseHeaders_.find(name);
    return it == responseHeaders_.end() ? std::string() : it->second;
}

bool WebRequest::HasResponseHeader(std::string_view name) const {
    return responseHeaders_.find(name) != responseHeaders_.end();
}

void* WebRequest::easyHandle() const {
    return transfer_ ? transfer_->easy : nullptr;
}

AsyncOperation& WebRequest::SendWebRequest() {
    if (sent_) return operation_;
    sent_ = true;
    transfer_ = std::make_unique<Transfer>();
    CURL* easy = transfer_->easy;
    if (!easy) {
        // The operation is already complete when it is returned here, and client_ is still null.
        Complete(WebRequestResult::ConnectionError, "could not create a transfer");
        return operation_;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // libcurl keeps this pointer, so the buffer lives in the heap-allocated Transfer, next to the
    // handle that writes to it.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer_->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &BodyCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    if (timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(timeout));
    if (connectTimeout > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
    if (receiveBufferSize > 0) curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(receiveBufferSize));
    if (method_ == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes. libcurl does not copy POSTFIELDS, so
        // body_ must stay unchanged until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_.data());
    } else if (method_ != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    for (const auto& line : requestHeaders_) transfer_->headers = curl_slist_append(transfer_->headers, line.c_str());
    // libcurl would otherwise add "Expect: 100-continue" to larger posts and wait for it.
    if (method_ == "POST") transfer_->headers = curl_slist_append(transfer_->headers, "Expect:");
    if (transfer_->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer_->headers);

    client_ = &HttpClient::Current();
    client_->Start(*this);
    return operation_;
}

// Each path returns the full line.size(), not the trimmed length, because libcurl treats any other
// count as an error and ends the transfer.
std::size_t WebRequest::OnHeaderLine(std::string_view line) {
    std::string_view trimmed = Trim(line, "\r\n");
    if (StartsWith(trimmed, "HTTP/")) {
        // A new response begins (after a redirect or a 100 Continue): forget the old one.
        responseHeaders_.clear();
        statusMessage_.clear();
        responseCode_ = 0;
        // "HTTP/1.1 404 Not Found" leaves "404 Not Found" in rest, giving code 404 and message
        // "Not Found". "HTTP/2 200" has no second space in rest, so its message stays empty.
        std::size_t codeStart = trimmed.find(' ');
        if (codeStart == std::string_view::npos) return line.size();
        std::string_view rest = trimmed.substr(codeStart + 1);
        long code = 0;
        std::from_chars(rest.data(), rest.data() + rest.size(), code);
        responseCode_ = code;
        std::size_t messageStart = rest.find(' ');
        if (messageStart != std::string_view::npos) statusMessage_ = std::string(Trim(rest.substr(messageStart + 1)));
        return line.size();
    }
    std::size_t colon = trimmed.find(':');
    // The blank line that closes the headers ends up here too.
    if (colon == std::string_view::npos) return line.size();
    std::string name(Trim(trimmed.substr(0, colon)));
    // Only the first colon splits, so values may contain more of them. When a name repeats, the
    // last value wins.
    responseHeaders_[name] = std::string(Trim(trimmed.substr(colon + 1)));
    return line.size();
}

std::size_t WebRequest::OnBody(const char* data, std::size_t size) {
    // A file transfer has no status line to parse, so its first piece sets the status; Finish
    // covers an empty file.
    if (!isHttp_) responseCode_ = 200;
    downloaded_ += size;
    if (client_) client_->receivedBodyBytes_ += size;
    if (!receiver_) {
        text_.append(data, size);
        return size;
    }
    // For an empty piece 0 equals the size, so this reports success, not an abort.
    if (size == 0) return 0;
    // Only HTTP bodies bound for a receiver are budgeted; file transfers and text() are never
    // paused.
    if (isHttp_ && client_ && !client_->AdmitBody(*this, size)) {
        // libcurl delivers the same piece again after resuming, so its bytes are taken off here to
        // count once in downloaded_.
        downloaded_ -= size;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (!receiver_->ReceiveData(reinterpret_cast<const std::uint8_t*>(data), static_cast<int>(size))) {
        receiverRefused_ = true;
        return 0;  // any count other than `size` makes libcurl abort the transfer
    }
    return size;
}

void WebRequest::Finish(int curlCode) {
    // The client has already dropped this request, so an Abort from a completion callback must not
    // go back to it.
    client_ = nullptr;
    if (isHttp_) {
        long code = 0;
        curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &code);
        // A 0 from libcurl means it saw no status, and then the parsed value stays.
        if (code != 0) responseCode_ = code;
    } else if (curlCode == CURLE_OK) {
        responseCode_ = 200;
    }
    if (curlCode == CURLE_OK) {
        // A complete 404 response is still CURLE_OK to libcurl, so the status decides between
        // ProtocolError and Success.
        Complete(isHttp_ && responseCode_ >= 400 ? WebRequestResult::ProtocolError : WebRequestResult::Success, {});
        return;
    }
    std::string message =
        transfer_->errorBuffer[0] ? transfer_->errorBuffer : curl_easy_strerror(static_cast<CURLcode>(curlCode));
    // libcurl reports a refused piece as a plain write error; the flag set in OnBody tells it
    // apart from a connection failure. A status received before a failure is kept, so a transfer
    // cut short can show 200 together with ConnectionError.
    if (receiverRefused_) {
        Complete(WebRequestResult::DataProcessingError, "the receiver refused the data");
        return;
    }
    Complete(WebRequestResult::ConnectionError, std::move(message));
}

void WebRequest::Complete(WebRequestResult result, std::string error) {
    // Result and error are stored first, because code resumed by the operation may read them at
    // once.
    result_ = result;
    error_ = std::move(error);
    operation_.Complete();
}

void WebRequest::Abort() {
    // Does nothing for a request that was never sent, has completed or was detached, so Dispose
    // and the destructor can call it in any state.
    if (!sent_ || isDone() || result_ != WebRequestResult::InProgress) return;
    if (client_) client_->Stop(*this);
    client_ = nullptr;
    Complete(WebRequestResult::ConnectionError, "Request aborted");
}

void WebRequest::Detach() {
    // The engine is shutting down: nobody will resume on this completion.
    client_ = nullptr;
    // Leaving InProgress makes a later Abort return early, so the operation is not completed
    // during or after shutdown.
    result_ = WebRequestResult::ConnectionError;
    error_ = "the HTTP client shut down";
}

void WebRequest::Dispose() {
    // Abort comes first because it removes the handle from the multi handle, which libcurl
    // requires before the handle is cleaned up. The response fields stay readable afterwards.
    Abort();
    transfer_.reset();
}

}  // namespace resident::host::net
