#pragma once

#include <string_view>

#include "host/graphics/CommandList.h"

namespace resident::host {

// The running engine's pool of command lists, so passes that record every
// frame reuse the same lists (and their storage).
class CommandListPool {
public:
    static CommandList& Get(std::string_view name);
    // Clears the list and makes it available again.
    static void Release(CommandList& list);
    static std::size_t FreeCount();
};

}  // namespace resident::host
