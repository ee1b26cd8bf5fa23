#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "host/graphics/CommandList.h"

namespace resident::host {

// Process-wide pool of command lists, so passes that record every frame
// reuse the same lists (and their storage).
class CommandListPool {
public:
    static CommandList& Get(std::string_view name);
    // Clears the list and makes it available again.
    static void Release(CommandList& list);
    static std::size_t FreeCount();

private:
    static std::vector<std::unique_ptr<CommandList>>& Free();
    static std::vector<std::unique_ptr<CommandList>>& InUse();
};

}  // namespace resident::host
