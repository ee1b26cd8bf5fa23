/*
 * Subscribes a utility SDK under its own SDKName and passes each notification to OnNotify, with
 * the payload's "event" text or "" when there is none.
 */
#include "sdk/WhatTheFuckSDKBase.h"

#include "core/INotificationCentre.h"
#include "registry/GameRegistry.h"

namespace resident {

void WhatTheFuckSDKBase::Initial() {
    // The centre must exist by now; without it nothing is registered and no retry is made.
    if (!GameRegistry::NC) return;
    host::Ref<WhatTheFuckSDKBase> self(this);
    GameRegistry::NC->Add(host::Owner::Of(GameRegistry::RootSceneObject.get()), SDKName(),
                          std::function<void(Notify&)>([self](Notify& notify) {
                              // The root object owns the registration, so it can outlast this
                              // component; the reference is tested for that reason.
                              if (self) self->OnNotify(GetOrDefault(notify, "event", ""), notify);
                          }));
}

std::string WhatTheFuckSDKBase::GetOrDefault(const Notify& notify, std::string_view key,
                                             std::string_view defaultValue) {
    if (notify.data)
        if (auto text = notify.data->Get<std::string>(key)) return *text;
    return std::string(defaultValue);
}

NotifyValue WhatTheFuckSDKBase::GetOrDefaultObj(const Notify& notify, std::string_view key, NotifyValue defaultValue) {
    if (notify.data)
        if (const NotifyValue* value = notify.data->Find(key)) return *value;
    return defaultValue;
}

}  // namespace resident
