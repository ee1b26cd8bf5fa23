#pragma once

#include <cstdint>

#include "host/math/Vector.h"

namespace resident::Game::FloatingText {

enum class FloatingTextHorizontalAlignment : std::int32_t { Center = 0, Left = 1 };

// Where a popup's text, icon and background sit around its anchor (world
// units along the camera's right and up axes) and how far its motion reaches.
// The all-zero value is valid: no offsets, motion scale 1, centred text, no
// icon or background size.
class FloatingTextLayout {
public:
    constexpr FloatingTextLayout() = default;
    constexpr FloatingTextLayout(host::Vec2 textOffset, host::Vec2 iconOffset, host::Vec2 iconScale,
                                 host::Vec2 backgroundOffset, host::Vec2 backgroundScale, float motionScale,
                                 FloatingTextHorizontalAlignment textAlignment)
        : _textOffset(textOffset),
          _iconOffset(iconOffset),
          _iconScale(iconScale),
          _backgroundOffset(backgroundOffset),
          _backgroundScale(backgroundScale),
          _motionScale(motionScale),
          _textAlignment(textAlignment) {}

    constexpr host::Vec2 TextOffset() const { return _textOffset; }
    constexpr host::Vec2 IconOffset() const { return _iconOffset; }
    constexpr host::Vec2 IconScale() const { return _iconScale; }
    constexpr host::Vec2 BackgroundOffset() const { return _backgroundOffset; }
    constexpr host::Vec2 BackgroundScale() const { return _backgroundScale; }
    constexpr float MotionScale() const { return _motionScale; }
    constexpr FloatingTextHorizontalAlignment TextAlignment() const { return _textAlignment; }

private:
    host::Vec2 _textOffset;
    host::Vec2 _iconOffset;
    host::Vec2 _iconScale;
    host::Vec2 _backgroundOffset;
    host::Vec2 _backgroundScale;
    float _motionScale = 0;
    FloatingTextHorizontalAlignment _textAlignment = FloatingTextHorizontalAlignment::Center;
};

}  // namespace resident::Game::FloatingText
