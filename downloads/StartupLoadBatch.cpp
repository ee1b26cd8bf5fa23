/*
 * Starts count loads through a queue and finishes when the last one has ended. LoadOne catches
 * each load's exception into a shared slot, so the queue sees only successes, and RunBatch
 * rethrows the slot's content after waiting for all jobs.
 */
#include "downloads/StartupLoadBatch.h"

#include <memory>
#include <vector>

#include "host/Errors.h"
#include "host/tasks/WhenAll.h"

namespace resident::Kestrel::Utility::Tools {
namespace {

using FirstError = std::shared_ptr<std::exception_ptr>;

host::Task<void> LoadOne(StartupLoadBatch::Load load, std::int32_t index, FirstError firstError) {
    try {
        host::Task<void> loading = load(index);
        co_await loading;
    } catch (...) {
        // The slot is filled once; the check keeps a later failure from replacing the first.
        if (!*firstError) *firstError = std::current_exception();
    }
}

host::Task<void> RunBatch(std::int32_t count, StartupLoadQueue queue, StartupLoadBatch::Load load) {
    auto firstError = std::make_shared<std::exception_ptr>();
    std::vector<host::Task<void>> jobs;
    jobs.reserve(static_cast<std::size_t>(count));
    // Each job captures its own copies of load and i, since it may start long after this loop has
    // moved on.
    for (std::int32_t i = 0; i < count; ++i)
        jobs.push_back(queue.Enqueue([load, i, firstError] { return LoadOne(load, i, firstError); }));
    // Named, not a temporary operand: g++ 12 mishandles those across a suspension.
    host::Task<void> all = host::WhenAll(std::move(jobs));
    co_await all;
    if (*firstError) std::rethrow_exception(*firstError);
}

}  // namespace

host::Task<void> StartupLoadBatch::Run(std::int32_t count, std::int32_t concurrency, Load load) {
    StartupLoadQueue queue(concurrency);
    // The local queue may go away on return: RunBatch takes its own copy, which shares the same
    // state.
    return Run(count, &queue, std::move(load));
}

// This is not a coroutine, so bad arguments throw at the call itself rather than through the
// returned task.
host::Task<void> StartupLoadBatch::Run(std::int32_t count, const StartupLoadQueue* queue, Load load) {
    if (count < 0)
        throw host::ArgumentError("Specified argument was out of the range of valid values. (Parameter 'count')");
    if (!queue) throw host::ArgumentError("Value cannot be null. (Parameter 'queue')");
    if (!load) throw host::ArgumentError("Value cannot be null. (Parameter 'load')");
    return RunBatch(count, *queue, std::move(load));
}

}  // namespace resident::Kestrel::Utility::Tools
