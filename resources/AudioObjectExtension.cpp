/*
 * Puts a sound under a scene object when both are alive; otherwise the sound is left where it was
 * and still returned.
 */
#include "resources/AudioObjectExtension.h"

#include "host/audio/AudioObject.h"
#include "host/scene/SceneObject.h"

namespace resident {

host::AudioObject* AudioObjectExtension::CallBack_SetParent(host::AudioObject* audioObject, host::SceneObject* go) {
    if (audioObject && !audioObject->isDestroyed() && go && !go->isDestroyed())
        audioObject->transform().SetParent(&go->transform(), false);
    return audioObject;
}

}  // namespace resident
