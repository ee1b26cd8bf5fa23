/*
 * Creates the temporary folders tests write to and drives an engine frame by frame on a clock
 * moved by hand. The engine has to exist before the settings and preferences are pointed at the
 * data folder, because it holds their state. On teardown the engine goes first, then the folder.
 */
#include "support/EngineFixture.h"

#include <cstdlib>
#include <system_error>

#include "host/app/Application.h"
#include "host/log/Log.h"
#include "host/prefs/Preferences.h"

namespace resident::host::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "resident-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {
std::filesystem::path MakeDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "resident-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}
}  // namespace

EngineFixture::EngineFixture() : dataDir_(MakeDataDir()) {
    if (!std::getenv("RESIDENT_TEST_LOG")) Log::SetConsoleEnabled(false);
    // The engine holds everything the facades keep, so each test starts fresh.
    auto clock = std::make_unique<ManualClock>();
    // Taken before the move below, which leaves `clock` null.
    clock_ = clock.get();
    engine_ = std::make_unique<Engine>(std::move(clock));
    engine_->uncapped = true;
    ApplicationSettings settings;
    settings.persistentDataPath = dataDir_;
    settings.dataPath = dataDir_;
    Application::Configure(settings);
    Preferences::Open(dataDir_);
}

EngineFixture::~EngineFixture() {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

void EngineFixture::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so the frame runs at the new time.
        clock_->Advance(dt);
        engine_->RunFrame();
    }
}

}  // namespace resident::host::test
