#pragma once

#include <cstdint>
#include <functional>

#include "downloads/StartupLoadQueue.h"
#include "host/tasks/Task.h"

namespace resident::Kestrel::Utility::Tools {

// Runs a numbered set of loads through a StartupLoadQueue. Every load runs to
// its end; only then does the batch fail, with the first error by completion
// time. Later errors are dropped.
class StartupLoadBatch {
public:
    using Load = std::function<host::Task<void>(std::int32_t index)>;

    // On a queue of its own with the given limit.
    static host::Task<void> Run(std::int32_t count, std::int32_t concurrency, Load load);
    // On an existing queue, sharing its limit with the queue's other jobs.
    static host::Task<void> Run(std::int32_t count, const StartupLoadQueue* queue, Load load);
};

}  // namespace resident::Kestrel::Utility::Tools
