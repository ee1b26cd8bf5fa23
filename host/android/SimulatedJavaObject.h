#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/android/JavaBackend.h"
#include "host/android/SimulatedJavaMethods.h"

namespace resident::host::android {

class SimulatedAndroid;

// A Java object of the simulated Java side: its methods are C++ functions, and
// every call is recorded (and fails when the settings say so) before it runs.
class SimulatedJavaObject : public JavaInstanceBinding {
public:
    SimulatedJavaObject(std::weak_ptr<SimulatedAndroid> android, std::string className);

    const std::string& className() const override { return className_; }
    JavaValue Call(std::string_view method, const JavaArgs& args) override;

    void Define(std::string name, std::vector<JavaType> parameters, SimulatedJavaMethods::Body body) {
        methods_.Define(std::move(name), std::move(parameters), std::move(body));
    }

protected:
    // The simulated side this object belongs to; throws once it is gone.
    SimulatedAndroid& android() const;

private:
    std::weak_ptr<SimulatedAndroid> android_;
    std::string className_;
    SimulatedJavaMethods methods_;
};

}  // namespace resident::host::android
