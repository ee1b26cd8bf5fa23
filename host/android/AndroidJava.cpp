/*
 * Gives the Java wrappers one backend per engine, created on first use unless one was installed
 * before.
 */
#include "host/android/AndroidJava.h"

#include <nlohmann/json.hpp>

#include "host/android/JavaClass.h"
#include "host/android/SimulatedAndroid.h"
#include "host/app/Application.h"
#include "host/json/JsonParse.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"

namespace resident::host::android {

namespace {

// Held as an engine service, so the backend belongs to the current engine rather than to the
// process.
struct BackendState final : EngineService {
    explicit BackendState(Engine&) {}
    std::shared_ptr<JavaBackend> backend;
};

std::shared_ptr<JavaBackend>& Installed() {
    return Engine::Current().Service<BackendState>().backend;
}

// A missing file gives the default settings silently, while one that fails to parse or convert
// also logs a warning; neither stops the backend from being created.
SimulatedAndroidSettings PackagedSettings() {
    auto text = Application::ReadPackagedFile(SimulatedAndroidSettings::kPackagedFile);
    if (!text) return SimulatedAndroidSettings::Responsive();
    try {
        return SimulatedAndroidSettings::FromJson(json::Parse(*text, SimulatedAndroidSettings::kPackagedFile));
    } catch (const std::exception& e) {
        Log::Warning(std::string("[AndroidJava] ") + std::string(SimulatedAndroidSettings::kPackagedFile) +
                     " is not valid, using the defaults: " + e.what());
        return SimulatedAndroidSettings::Responsive();
    }
}

}  // namespace

JavaBackend& AndroidJava::backend() {
    auto& backend = Installed();
    // An empty slot is the only trigger, so installing null makes the next call create the
    // simulated side again.
    if (!backend) backend = SimulatedAndroid::Create(PackagedSettings());
    return *backend;
}

void AndroidJava::Install(std::shared_ptr<JavaBackend> backend) {
    Installed() = std::move(backend);
}

JavaObject AndroidJava::CurrentActivity() {
    return JavaClass(std::string(kPlayerClass)).GetStatic<JavaObject>(kCurrentActivityField);
}

}  // namespace resident::host::android
