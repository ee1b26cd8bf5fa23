// The cold-start peer: linked against the same libraries as the player, it
// opens one module and exits, so its time is what loading them costs. Given a
// file descriptor too, it writes the monotonic clock's nanoseconds there once
// the module is open, as the player does once its first frame is drawn.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "host/scene/Engine.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    // Keeps the link to the engine library from being dropped as unused.
    volatile auto keep = &resident::host::Engine::RunFrame;
    (void)keep;
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    if (argc == 3) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        char line[32];
        const int n = std::snprintf(line, sizeof line, "%lld\n",
                                    static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
        if (::write(std::atoi(argv[2]), line, static_cast<std::size_t>(n)) != n) return 1;
    }
    return 0;
}
