#pragma once

// What the test looks for in frames the player wrote: the ink of floating
// combat text in the battle, the fill of the login bar.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/graphics/Image.h"

namespace resident::e2e {

namespace fs = std::filesystem;

// Frames of a --screenshot-every folder with their frame numbers, in order.
inline std::vector<std::pair<int, fs::path>> FramesIn(const fs::path& folder) {
    std::vector<std::pair<int, fs::path>> frames;
    if (!fs::exists(folder)) return frames;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("frame-", 0) == 0) frames.emplace_back(std::stoi(name.substr(6)), entry.path());
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

// Near-white pixels in the band where the battle's popups rise (the middle
// of the screen, away from the HUD at the top and bottom). The field has no
// white of its own: the sky and the clouds stay below it in red, the spark in
// blue, and the HUD's texts are outside the band.
inline int PopupInk(const host::Image& frame) {
    int ink = 0;
    for (int y = frame.height * 22 / 100; y < frame.height * 62 / 100; ++y)
        for (int x = frame.width * 10 / 100; x < frame.width * 90 / 100; ++x) {
            const std::uint8_t* p = frame.at(x, y);
            if (p[0] >= 240 && p[1] >= 240 && p[2] >= 240) ++ink;
        }
    return ink;
}

struct BarReading {
    int fill = 0;   // pixels of the bar's fill colour on its row
    int track = 0;  // pixels of the empty track
    double fraction() const { return fill + track ? static_cast<double>(fill) / (fill + track) : 0; }
};

// The login bar: the row with the most pixels of its fill (0.24, 0.55, 0.99)
// or track (0.23, 0.27, 0.41) colour.
inline BarReading LoginBar(const host::Image& frame) {
    auto near = [](const std::uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) < 14 && std::abs(p[1] - g) < 14 && std::abs(p[2] - b) < 14;
    };
    BarReading best;
    for (int y = 0; y < frame.height; ++y) {
        BarReading row;
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.at(x, y);
            if (near(p, 61, 140, 252)) ++row.fill;
            if (near(p, 59, 69, 105)) ++row.track;
        }
        if (row.fill + row.track > best.fill + best.track) best = row;
    }
    return best;
}

// Near-white pixels anywhere: the login screen's texts.
inline int TextInk(const host::Image& frame) {
    int ink = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.at(x, y);
            if (p[0] >= 200 && p[1] >= 200 && p[2] >= 200) ++ink;
        }
    return ink;
}

}  // namespace resident::e2e
