#pragma once

namespace resident {

namespace host {
class AudioObject;
class SceneObject;
}  // namespace host

// Helpers for the callbacks of AudioMgr's plays.
class AudioObjectExtension {
public:
    // Moves the playing sound under `go` keeping its local pose, so it follows
    // (and dies with) that object; returns it.
    static host::AudioObject* CallBack_SetParent(host::AudioObject* audioObject, host::SceneObject* go);
};

}  // namespace resident
