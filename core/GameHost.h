namespace resident {

#pragma once

// Process-wide switches of the host the game runs in. The two components the
// system names inside GameHost are defined with the canvas sorting (render/).
class GameHost {
public:
    static void SetTargetFrameRate(int targetFrameRate);

    class ChangeMeshRenderSortOrder;
    class NewBehaviourScript;
};

}  // namespace resident
