#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace resident::player {

// The CDN folder served over HTTP on a free loopback port, with byte ranges,
// exactly as a remote static server would serve it: the player's content
// goes the same way whether it comes from here or from --cdn.
class ContentServer {
public:
    // Throws std::runtime_error when the folder is missing or no port can be had.
    explicit ContentServer(const std::filesystem::path& folder);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/"
    std::string url() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace resident::player
