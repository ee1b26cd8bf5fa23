#pragma once

#include <string_view>

#include "host/tasks/Task.h"

namespace resident::Game::Downloads {

// How a finished file takes its place, and the point where the download
// layer waits for its file changes to be durable.
class DownloadPersistence {
public:
    // Replaces `target` with `source` in one rename, or moves `source` there
    // when `target` does not exist. Throws host::IoError on failure.
    static void Commit(std::string_view source, std::string_view target);
    // Completes at once: ordinary file systems need no extra step to make a
    // rename or a flushed write survive the process.
    static host::Task<void> FlushAsync();
};

}  // namespace resident::Game::Downloads
