/*
 * Queues messages for named scene objects and hands them out from an early-update frame hook. Send
 * only appends; Deliver takes the whole queue and passes each message to DeliverOne, which offers
 * it to the target's receivers until one accepts it. A missing object or method is logged as a
 * warning and the message is dropped.
 */
#include "host/android/NativeMessageDispatcher.h"

#include <exception>

#include "host/android/NativeMessageReceiver.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"

namespace resident::host::android {

NativeMessageDispatcher::NativeMessageDispatcher(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddFrameHook(FramePhase::EarlyUpdate, [this] { Deliver(); });
}

NativeMessageDispatcher::~NativeMessageDispatcher() {
    // The hook's lambda holds a raw this, so it must be removed before the object goes away.
    engine_.RemoveFrameHook(hook_);
}

void NativeMessageDispatcher::Send(std::string objectName, std::string method, std::string argument) {
    queue_.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

void NativeMessageDispatcher::Deliver() {
    std::deque<Message> batch;
    // Swapping leaves queue_ empty, so a handler that calls Send appends to another deque than the
    // one being iterated.
    batch.swap(queue_);
    for (const auto& message : batch) DeliverOne(message);
}

void NativeMessageDispatcher::DeliverOne(const Message& message) {
    SceneObject* target = SceneObject::Find(message.objectName);
    if (!target) {
        Log::Warning("[NativeMessage] SendMessage: object " + message.objectName + " not found (" + message.method +
                     ")");
        return;
    }
    for (auto* receiver : target->GetComponents<NativeMessageReceiver>()) {
        try {
            // False means this receiver lacks the method, so the next one is asked; the first that
            // has it ends the search.
            if (receiver->ReceiveNativeMessage(message.method, message.argument)) return;
        } catch (const std::exception& e) {
            // As the engine does: the failing handler is logged, the next message still goes out.
            Log::Exception(e);
            return;
        }
    }
    Log::Warning("[NativeMessage] SendMessage: " + message.objectName + " has no receiver for " + message.method);
}

}  // namespace resident::host::android
