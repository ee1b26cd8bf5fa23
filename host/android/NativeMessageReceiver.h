#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace resident::host::android {

// Mixed into a component that takes calls from the native side: the component
// registers each method by name, and NativeMessageDispatcher calls it with the
// one text argument the native side sent.
class NativeMessageReceiver {
public:
    virtual ~NativeMessageReceiver() = default;

    // False when this receiver has no method of that name.
    bool ReceiveNativeMessage(std::string_view method, const std::string& argument);

protected:
    using Handler = std::function<void(const std::string&)>;
    void RegisterNativeMethod(std::string method, Handler handler);

private:
    struct Entry {
        std::string method;
        Handler handler;
    };
    std::vector<Entry> methods_;
};

}  // namespace resident::host::android
