/*
 * Publishes each holder as it wakes, replacing the one before.
 */
#include "render/NotchEditorHolder.h"

namespace resident {

void NotchEditorHolder::Awake() {
    Instance = host::Ref<NotchEditorHolder>(this);
}

}  // namespace resident
