#pragma once

#include <functional>
#include <vector>

namespace resident::host {

// An engine operation that finishes in a later frame: a scene load, an asset
// load, a web request. Routines can wait on it and tasks can await it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    // Scene loads stop at 0.9 until this is true.
    bool allowSceneActivation = true;
    int priority = 0;
    // Runs when the operation completes (at once if it already has).
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    void SetProgress(float p) { progress_ = p; }
    void Complete();

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace resident::host
