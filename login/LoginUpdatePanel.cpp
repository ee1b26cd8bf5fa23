/*
 * Makes the panel component known to the host's type registry by name, with its two widget
 * references as fields.
 */
#include "login/LoginUpdatePanel.h"

#include "host/object/TypeRegistry.h"

namespace resident {

void LoginUpdatePanel::RegisterType() {
    host::TypeRegistry::Register<LoginUpdatePanel>(kTypeName)
        .Field("SliderProgress", &LoginUpdatePanel::SliderProgress)
        .Field("DesProgress", &LoginUpdatePanel::DesProgress);
}

}  // namespace resident
