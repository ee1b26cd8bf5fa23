/*
 * Lends out command lists from a per-engine service, moving ownership between a free and a used
 * vector. The lists live on the heap, so a reference from Get stays valid while the vectors grow.
 */
#include "host/graphics/CommandListPool.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host/scene/Engine.h"

namespace resident::host {
namespace {

struct PoolState final : EngineService {
    explicit PoolState(Engine&) {}
    std::vector<std::unique_ptr<CommandList>> free;
    std::vector<std::unique_ptr<CommandList>> used;
};

PoolState& State() {
    return Engine::Current().Service<PoolState>();
}

}  // namespace

CommandList& CommandListPool::Get(std::string_view name) {
    auto& pool = State();
    if (pool.free.empty()) {
        pool.used.push_back(std::make_unique<CommandList>());
    } else {
        // The last list released is reused first.
        pool.used.push_back(std::move(pool.free.back()));
        pool.free.pop_back();
    }
    CommandList& list = *pool.used.back();
    list.setName(name);
    return list;
}

void CommandListPool::Release(CommandList& list) {
    auto& pool = State();
    auto it = std::find_if(pool.used.begin(), pool.used.end(), [&](const auto& p) { return p.get() == &list; });
    // A list that is not currently lent out, including one already released, is left untouched.
    if (it == pool.used.end()) return;
    list.Clear();
    // Ownership moves out first, so the erase destroys only an empty pointer.
    pool.free.push_back(std::move(*it));
    pool.used.erase(it);
}

std::size_t CommandListPool::FreeCount() {
    return State().free.size();
}

}  // namespace resident::host
