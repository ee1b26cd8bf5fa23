/*
 * Puts a finished file in its place with a single rename and turns a failed rename into a
 * host::IoError carrying both paths and the system's message; flushing returns a task that is
 * already complete.
 */
#include "downloads/DownloadPersistence.h"

#include <filesystem>

#include "host/Errors.h"

namespace resident::Game::Downloads {

void DownloadPersistence::Commit(std::string_view source, std::string_view target) {
    // rename(2) replaces an existing target atomically, and moves otherwise.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(source), std::filesystem::path(target), ec);
    if (ec)
        throw host::IoError("cannot move " + std::string(source) + " to " + std::string(target) + ": " + ec.message());
}

host::Task<void> DownloadPersistence::FlushAsync() {
    return host::Task<void>::Completed();
}

}  // namespace resident::Game::Downloads
