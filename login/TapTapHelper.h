#pragma once

namespace resident {

// Asks the device whether the TapTap store is installed, for the update flow's
// choice between sending the player to a new package and only quitting.
class TapTapHelper {
public:
    static constexpr const char* kPackageName = "com.taptap";

    // Through the Java bridge; false on every platform without it and
    // whenever the question fails.
    static bool TapTapInstalled();
};

}  // namespace resident
