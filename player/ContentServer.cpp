#include "player/ContentServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace resident::player {

ContentServer::ContentServer(const std::filesystem::path& folder) : server_(std::make_unique<httplib::Server>()) {
    if (!std::filesystem::is_directory(folder))
        throw std::runtime_error("the CDN folder " + folder.string() +
                                 " does not exist (build the demo_content target)");
    // The static handler answers Range requests with 206 and refuses paths
    // that leave the folder.
    if (!server_->set_mount_point("/", folder.string())) throw std::runtime_error("cannot serve " + folder.string());
    // Connections left open by a client that went away must not hold up the player's exit.
    server_->set_keep_alive_timeout(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no free loopback port for the content server");
    // The socket listens already: connections made before the loop runs wait in its backlog.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

ContentServer::~ContentServer() {
    // Until the loop runs, stop() would not reach it and the join would wait forever.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string ContentServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

}  // namespace resident::player
