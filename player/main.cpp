#include <cstdio>
#include <string>
#include <vector>

#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "player/BuiltInScenes.h"
#include "player/PlayerOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = player::ParsePlayerOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "resident-player: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(player::PlayerUsage(), stdout);
        return 0;
    }

    host::Engine engine;
    engine.uncapped = options->uncapped;
    player::RegisterBuiltInScenes(engine.scenes());

    const std::string& scene = options->scene;
    bool loaded = scene.empty() ? engine.scenes().LoadScene(0)
                  : scene.find_first_not_of("0123456789") == std::string::npos
                      ? engine.scenes().LoadScene(std::stoi(scene))
                      : engine.scenes().LoadScene(scene);
    if (!loaded) {
        std::fprintf(stderr, "resident-player: no built-in scene '%s'; the player has:", scene.c_str());
        for (int i = 0; i < engine.scenes().sceneCountInBuildSettings(); ++i) std::fprintf(stderr, " %d", i);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int frames = engine.Run(options->frames);
    host::Log::Info("[Player] ran " + std::to_string(frames) + " frames");
    return 0;
}
