// The cold-start peer: linked against the same libraries as the player, it
// opens one module and exits, so its time is what loading them costs.
#include <dlfcn.h>

#include <cstdio>

#include "host/scene/Engine.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // Keeps the link to the engine library from being dropped as unused.
    volatile auto keep = &resident::host::Engine::RunFrame;
    (void)keep;
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    return 0;
}
