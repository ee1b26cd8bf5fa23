#pragma once

namespace resident {

// Registers the camera, background, sorting, shadow, screen-adaptation and
// scene-helper components for templates under their own names. Runs when
// the library loads; calling it again is harmless.
class RenderTypes {
public:
    static void Register();
};

}  // namespace resident
