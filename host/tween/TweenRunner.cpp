/*
 * Keeps the tween entries of one engine and advances them once per update of a driver component.
 * Add stamps an entry and appends it, and Tick later advances it until it completes, is killed,
 * loses its link or throws. Ending an entry only clears its active flag; Tick removes inactive
 * entries after its loop, so indexes stay valid while callbacks run.
 */
#include "host/tween/TweenRunner.h"

#include <algorithm>
#include <utility>

#include "host/log/Log.h"
#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"

namespace resident::host {
namespace {

constexpr const char* kRuntimeName = "[TweenRuntime]";

// Ties the runner to the component update cycle; it holds no tween state of its own.
class TweenDriver final : public Component {
public:
    explicit TweenDriver(TweenRunner& runner) : runner_(runner) {}

protected:
    void Update() override { runner_.Tick(); }

private:
    TweenRunner& runner_;
};

}  // namespace

TweenRunner::TweenRunner(Engine& engine) : engine_(engine) {}

TweenRunner::~TweenRunner() = default;

TweenRunner& TweenRunner::Current() {
    return Engine::Current().Service<TweenRunner>();
}

// The recorded capacity only grows: 200 followed by 50 stays 200.
void TweenRunner::Reserve(int capacity) {
    capacity_ = std::max(capacity_, capacity);
    // A negative value cast to size_t would become a huge request, hence the check.
    if (capacity > 0) entries_.reserve(static_cast<std::size_t>(capacity));
}

// The entry must have its final time base here, since the start time is read from that base.
TweenHandle TweenRunner::Add(std::shared_ptr<detail::TweenEntry> entry) {
    EnsureRuntimeObject();
    entry->createdFrame = engine_.time().frameCount;
    entry->startTime = Time::Now(entry->base);
    TweenHandle handle(entry);
    entries_.push_back(std::move(entry));
    return handle;
}

void TweenRunner::KillAll() {
    for (auto& entry : entries_) TweenHandle(entry).Kill();
    // Tick is still indexing the vector when a callback calls this, so the killed entries are left
    // for it to erase.
    if (!ticking_) entries_.clear();
}

// Killed entries can linger until the next Tick, so the vector's size would count too many.
std::size_t TweenRunner::activeCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->active; }));
}

void TweenRunner::EnsureRuntimeObject() {
    if (runtime_.alive()) return;
    SceneObject* object = SceneObject::Create(kRuntimeName);
    SceneObject::DontDestroyOnLoad(object);
    object->AddComponent<TweenDriver>(*this);
    runtime_ = object;
}

void TweenRunner::Tick() {
    std::int32_t frame = engine_.time().frameCount;
    ticking_ = true;
    // Tweens created by callbacks are appended and wait for a later frame.
    std::size_t count = entries_.size();
    // Indexing is needed because a callback that adds a tween may reallocate the vector and
    // invalidate iterators.
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = entries_[i];  // a callback may kill every tween, this one included
        // An entry created in frame 10 is first advanced in frame 11, even if it was added before
        // this Tick ran.
        if (!entry->active || frame <= entry->createdFrame) continue;
        // The linked flag tells an entry whose link was destroyed from one that never had a link.
        if (entry->linked && !entry->link.alive()) {
            TweenHandle(entry).Kill();
            continue;
        }
        try {
            Advance(*entry);
        } catch (...) {
            // A throwing tween is dropped so that it does not throw again each frame; the
            // remaining entries still advance.
            entry->active = false;
            Log::Exception(std::current_exception());
        }
    }
    ticking_ = false;
    std::erase_if(entries_, [](const auto& e) { return !e->active; });
}

// With from 2, to 10, a duration of 4 and 1 second elapsed, progress is 0.25; OutQuad turns it
// into 0.4375 and the setter gets 5.5.
void TweenRunner::Advance(detail::TweenEntry& entry) {
    double elapsed = Time::Now(entry.base) - entry.startTime;
    float progress = 1;
    if (entry.duration > 0) progress = static_cast<float>(std::min(1.0, elapsed / entry.duration));
    bool complete = elapsed >= entry.duration - Time::kEpsilon;
    if (entry.setter) {
        // The start value is read at the first update, not at creation, so changes made in between
        // are respected.
        if (!entry.started) {
            entry.from = entry.getter ? entry.getter() : entry.to;
            entry.started = true;
        }
        // Completion allows for rounding, so progress may be just under 1 here; the last step uses
        // exactly 1.
        float eased = complete ? 1.0f : Evaluate(entry.ease, progress);
        entry.setter(entry.from + (entry.to - entry.from) * eased);
    }
    if (!complete) return;
    // Ended before the callback runs, so handles report it inactive from inside the callback and
    // the captured getter and setter are already released.
    entry.active = false;
    auto callback = std::move(entry.onComplete);
    entry.getter = nullptr;
    entry.setter = nullptr;
    if (callback) callback();
}

}  // namespace resident::host
