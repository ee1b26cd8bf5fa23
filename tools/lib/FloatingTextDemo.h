#pragma once

#include <filesystem>
#include <string>

namespace resident::Game::FloatingText {

// Renders one frame of a burst of popups (damage numbers, a critical, a heal
// and a localized word with icon and background) offscreen and writes it as
// PNG. Runs on a private engine with a manual clock, so it can be called from
// any program with or without a running engine. False with `error` set when
// no GPU or no font is available or the file cannot be written.
bool RenderFloatingTextDemo(const std::filesystem::path& pngPath, std::string* error = nullptr, int width = 640,
                            int height = 360);

}  // namespace resident::Game::FloatingText
