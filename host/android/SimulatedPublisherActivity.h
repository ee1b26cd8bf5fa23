#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/android/SimulatedJavaObject.h"

namespace resident::host::android {

// The publisher's game activity on the simulated Java side. Each request is
// recorded; when the settings hold an answer for it, the answer goes to the
// listener object by the native message route, otherwise the request waits
// for the test to answer (late, twice, or never).
class SimulatedPublisherActivity final : public SimulatedJavaObject {
public:
    SimulatedPublisherActivity(std::weak_ptr<SimulatedAndroid> android, std::string className);

    // The scene object the publisher answers to, empty until the game names it.
    const std::string& listenerName() const { return listener_; }

    // Sends an answer now, as the native side does when its work is done.
    // False (nothing sent) while no listener has been named.
    bool Answer(std::string_view answerMethod, std::string text);
    bool RaiseFloatLogout(std::string text) { return Answer("floatLogoutCb", std::move(text)); }
    bool RaiseFloatAccountChange(std::string text) { return Answer("floatAccountChangeCb", std::move(text)); }

private:
    void DefineRequest(std::string name, std::vector<JavaType> parameters, std::string answerMethod);
    void DefineListenerMethods();
    void DefineFrameworkMethods();
    void AnswerFromSettings(std::string_view answerMethod);

    std::string listener_;
};

}  // namespace resident::host::android
