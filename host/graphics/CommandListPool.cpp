#include "host/graphics/CommandListPool.h"

#include <algorithm>

namespace resident::host {

std::vector<std::unique_ptr<CommandList>>& CommandListPool::Free() {
    static std::vector<std::unique_ptr<CommandList>> free;
    return free;
}

std::vector<std::unique_ptr<CommandList>>& CommandListPool::InUse() {
    static std::vector<std::unique_ptr<CommandList>> used;
    return used;
}

CommandList& CommandListPool::Get(std::string_view name) {
    auto& free = Free();
    auto& used = InUse();
    if (free.empty()) {
        used.push_back(std::make_unique<CommandList>());
    } else {
        used.push_back(std::move(free.back()));
        free.pop_back();
    }
    CommandList& list = *used.back();
    list.setName(name);
    return list;
}

void CommandListPool::Release(CommandList& list) {
    auto& used = InUse();
    auto it = std::find_if(used.begin(), used.end(), [&](const auto& p) { return p.get() == &list; });
    if (it == used.end()) return;
    list.Clear();
    Free().push_back(std::move(*it));
    used.erase(it);
}

std::size_t CommandListPool::FreeCount() { return Free().size(); }

}  // namespace resident::host
