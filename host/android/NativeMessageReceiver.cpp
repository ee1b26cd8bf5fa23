/*
 * Keeps a short list of named handlers and runs the one whose name matches exactly, reporting
 * whether there was one.
 */
#include "host/android/NativeMessageReceiver.h"

namespace resident::host::android {

void NativeMessageReceiver::RegisterNativeMethod(std::string method, Handler handler) {
    for (auto& entry : methods_)
        if (entry.method == method) {
            // Registering a name again replaces its handler in place, so each name occurs once and
            // the lookup can stop at the first match.
            entry.handler = std::move(handler);
            return;
        }
    methods_.push_back({std::move(method), std::move(handler)});
}

bool NativeMessageReceiver::ReceiveNativeMessage(std::string_view method, const std::string& argument) {
    for (auto& entry : methods_)
        if (entry.method == method) {
            // A copy: the handler may register methods and reallocate the list.
            Handler handler = entry.handler;
            handler(argument);
            return true;
        }
    return false;
}

}  // namespace resident::host::android
