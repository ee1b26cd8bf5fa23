#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/android/JavaBackend.h"
#include "host/android/SimulatedAndroidSettings.h"

namespace resident::host::android {

class SimulatedJavaClass;
class SimulatedPublisherActivity;

// One call that reached the simulated Java side.
struct JavaCall {
    std::string className;
    std::string method;  // "<init>" for a constructor, the field name for a static field read
    JavaArgs args;
};

// The Java side of a desktop run: the engine's player class with the current
// activity (the publisher's activity with its request methods, the package
// manager and run-on-UI-thread), the application's helper classes, the
// customer-service wrapper and toasts, all as C++ objects that record every
// call and answer from the settings.
class SimulatedAndroid final : public JavaBackend, public std::enable_shared_from_this<SimulatedAndroid> {
    struct Key {};

public:
    static constexpr std::string_view kActivityClass = "com.quillon.game.QuillonGameActivity";

    static std::shared_ptr<SimulatedAndroid> Create(SimulatedAndroidSettings settings = {});
    // Creates one and makes it the process's Java side (AndroidJava::Install).
    static std::shared_ptr<SimulatedAndroid> Install(SimulatedAndroidSettings settings = {});

    SimulatedAndroid(Key, SimulatedAndroidSettings settings);
    ~SimulatedAndroid() override;

    SimulatedAndroidSettings& settings() { return settings_; }
    const SimulatedAndroidSettings& settings() const { return settings_; }
    std::shared_ptr<JavaClassBinding> FindClass(std::string_view name) override;
    // The class of that name, created empty when it does not exist yet.
    SimulatedJavaClass& DefineClass(std::string name);

    // The activity the player class reports while settings().hasActivity holds.
    SimulatedPublisherActivity& activity() { return *activity_; }

    // Records a call and throws when the settings make it fail.
    void Enter(const std::string& owner, std::string_view member, const JavaArgs& args);

    const std::vector<JavaCall>& calls() const { return calls_; }
    std::vector<JavaCall> CallsTo(std::string_view owner, std::string_view member) const;
    void ClearCalls() { calls_.clear(); }

    // Texts of the toasts shown, in order.
    const std::vector<std::string>& toasts() const { return toasts_; }
    void RecordToast(std::string text) { toasts_.push_back(std::move(text)); }

private:
    void DefinePlayerClass();
    void DefineApplicationClasses();
    void DefineFrameworkClasses();

    SimulatedAndroidSettings settings_;
    std::map<std::string, std::shared_ptr<SimulatedJavaClass>, std::less<>> classes_;
    std::shared_ptr<SimulatedPublisherActivity> activity_;
    std::vector<JavaCall> calls_;
    std::vector<std::string> toasts_;
};

}  // namespace resident::host::android
