/*
 * Subscribes a handler to the load-progress posts of whichever notification centre the registry
 * currently holds, and hands it each post's key, text and progress as plain values.
 */
#include "player/ProgressListener.h"

#include <utility>

#include "core/INotificationCentre.h"
#include "registry/GameRegistry.h"

namespace resident::player {

ProgressListener::ProgressListener(Handler handler) : handler_(std::move(handler)) {}

ProgressListener::~ProgressListener() {
    // The subscribed callback captures this, so it has to go before the object does.
    if (auto* nc = listening_.get()) nc->RemoveAll(host::Owner::Plain(this), GameRegistry::LoadNotify);
}

void ProgressListener::Listen() {
    INotificationCentre* nc = GameRegistry::NC.value().get();
    // Repeated calls must not subscribe twice to one centre, or each post would reach the handler
    // twice.
    if (!nc || nc == listening_.get()) return;
    listening_ = GameRegistry::NC.value();
    observer_ = nc->Add(host::Owner::Plain(this), GameRegistry::LoadNotify,
                        std::function<void(Notify&)>([this](Notify& notify) {
                            if (!notify.data) return;
                            handler_(notify.data->Get<std::string>(GameRegistry::LoadNotify_Key).value_or(""),
                                     notify.data->Get<std::string>(GameRegistry::LoadNotify_Msg).value_or(""),
                                     notify.data->Get<float>(GameRegistry::LoadNotify_Progress).value_or(0));
                        }));
}

}  // namespace resident::player
