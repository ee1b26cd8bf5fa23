#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "host/scene/Engine.h"

namespace resident::host::android {

// Carries calls from the native side into the game: a method name and one
// text for the component on a named scene object. Messages queue up and are
// delivered on the main thread in the next frame's early update, in the order
// they were sent, as the engine delivers them on a device.
class NativeMessageDispatcher final : public EngineService {
public:
    explicit NativeMessageDispatcher(Engine& engine);
    ~NativeMessageDispatcher() override;
    NativeMessageDispatcher(const NativeMessageDispatcher&) = delete;
    NativeMessageDispatcher& operator=(const NativeMessageDispatcher&) = delete;

    static NativeMessageDispatcher& Of(Engine& engine) { return engine.Service<NativeMessageDispatcher>(); }
    static NativeMessageDispatcher& Current() { return Of(Engine::Current()); }

    void Send(std::string objectName, std::string method, std::string argument);
    // Delivers what is queued now; messages sent while delivering wait for the next frame.
    void Deliver();
    std::size_t pendingCount() const { return queue_.size(); }

private:
    struct Message {
        std::string objectName;
        std::string method;
        std::string argument;
    };
    static void DeliverOne(const Message& message);

    Engine& engine_;
    Engine::HookId hook_ = 0;
    std::deque<Message> queue_;
};

}  // namespace resident::host::android
