#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/log/LogCapture.h"
#include "host/scene/Engine.h"
#include "host/time/Clock.h"

namespace resident::host::test {

// A fresh engine on a manual clock for each test: frames are stepped by hand,
// the log is captured and the data folder is a new temporary directory.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture();
    ~EngineFixture() override;

    // Advances the clock by `dt` seconds and runs one frame, `frames` times.
    void Step(int frames = 1, double dt = 1.0 / 60);
    // Advances the clock without running a frame.
    void Advance(double seconds) { clock_->Advance(seconds); }

    Engine& engine() { return *engine_; }
    ManualClock& clock() { return *clock_; }
    LogCapture& log() { return log_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // Destroys the engine early (to test shutdown); later calls to engine() are invalid.
    void ShutDown() { engine_.reset(); }

private:
    LogCapture log_;
    std::filesystem::path dataDir_;
    ManualClock* clock_ = nullptr;
    std::unique_ptr<Engine> engine_;
};

// A temporary directory removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace resident::host::test
