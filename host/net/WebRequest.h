#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/tasks/AsyncOperation.h"
#include "host/text/IgnoreCase.h"

namespace resident::host::net {

class DownloadReceiver;
class HttpClient;

enum class WebRequestResult {
    InProgress,
    Success,
    ConnectionError,      // no complete response: refused, reset, cut short, timed out, aborted
    ProtocolError,        // a response with a status of 400 or above
    DataProcessingError,  // the receiver refused the data
};

// One HTTP (or file://) request driven by the engine's HttpClient. Every
// callback — the receiver and the completion of the send operation — runs on
// the main thread, inside the frame's early update.
//
// The body goes to the receiver when one is set, otherwise into text(). The
// receiver is not owned: it must outlive the transfer, and disposing the
// request leaves it alone.
class WebRequest {
public:
    explicit WebRequest(std::string url, std::string method = "GET");
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    static std::unique_ptr<WebRequest> Get(std::string url);
    static std::unique_ptr<WebRequest> Post(std::string url, std::string body);

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }
    // http or https (ignoring case); file:// requests have no headers and
    // report status 200 once the file could be read.
    bool isHttp() const { return isHttp_; }

    void SetRequestHeader(std::string_view name, std::string_view value);
    void SetReceiver(DownloadReceiver* receiver) { receiver_ = receiver; }
    void SetBody(std::string body) { body_ = std::move(body); }

    // Seconds for the whole transfer / for connecting; 0 means no limit.
    int timeout = 0;
    int connectTimeout = 0;
    // Size of the buffer the body arrives in; 0 keeps the client's default.
    std::size_t receiveBufferSize = 0;

    // Starts the transfer on the current engine's HttpClient. A request is
    // sent once; a second call only returns the same operation.
    AsyncOperation& SendWebRequest();
    AsyncOperation& operation() { return operation_; }

    bool isDone() const { return operation_.isDone(); }
    WebRequestResult result() const { return result_; }
    // 0 until a status line arrived.
    long responseCode() const { return responseCode_; }
    const std::string& statusMessage() const { return statusMessage_; }
    // The value of a response header (case-insensitive), empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    bool HasResponseHeader(std::string_view name) const;
    const IgnoreCaseMap<std::string>& responseHeaders() const { return responseHeaders_; }
    const std::string& error() const { return error_; }
    const std::string& text() const { return text_; }
    std::uint64_t downloadedBytes() const { return downloaded_; }

    // Stops a running transfer; the request completes as a connection error.
    void Abort();
    // Aborts and releases the transfer's resources.
    void Dispose();

private:
    friend class HttpClient;
    friend struct WebRequestCallbacks;
    struct Transfer;

    // Called by the client from inside its pump.
    std::size_t OnHeaderLine(std::string_view line);
    std::size_t OnBody(const char* data, std::size_t size);
    void Finish(int curlCode);
    void Detach();
    void* easyHandle() const;
    void Complete(WebRequestResult result, std::string error);

    std::string url_;
    std::string method_;
    bool isHttp_ = false;
    std::vector<std::string> requestHeaders_;
    std::string body_;
    DownloadReceiver* receiver_ = nullptr;

    HttpClient* client_ = nullptr;
    std::unique_ptr<Transfer> transfer_;
    bool sent_ = false;
    bool receiverRefused_ = false;
    AsyncOperation operation_;
    WebRequestResult result_ = WebRequestResult::InProgress;
    long responseCode_ = 0;
    std::string statusMessage_;
    IgnoreCaseMap<std::string> responseHeaders_;
    std::string error_;
    std::string text_;
    std::uint64_t downloaded_ = 0;
};

}  // namespace resident::host::net
