namespace resident {

#pragma once

// Process-wide switches of the host the game runs in.
class GameHost {
public:
    static void SetTargetFrameRate(int targetFrameRate);
};

}  // namespace resident
