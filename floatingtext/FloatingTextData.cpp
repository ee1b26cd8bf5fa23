/*
 * Unpacks an RGBA8 word, red in the top byte, into channels of 0..1: 0xFF000080 gives red 1, alpha
 * about 0.502.
 */
#include "floatingtext/FloatingTextData.h"

namespace resident::Game::FloatingText {
host::Color FloatingTextData::UnpackColor(std::uint32_t packed) {
    return {static_cast<float>((packed >> 24) & 0xFF) / 255.0f, static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 8) & 0xFF) / 255.0f, static_cast<float>(packed & 0xFF) / 255.0f};
}

}  // namespace resident::Game::FloatingText
