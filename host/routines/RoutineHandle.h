#pragma once

#include <memory>

namespace resident::host {

namespace detail {
struct RunningRoutine;
}

// Names a routine started on a component: to stop it, to ask whether it still
// runs, or to wait for it from another routine. An empty handle never runs.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RunningRoutine> routine) : routine_(std::move(routine)) {}

    bool running() const;
    bool operator==(const RoutineHandle& other) const { return routine_ == other.routine_; }
    const std::shared_ptr<detail::RunningRoutine>& get() const { return routine_; }

private:
    std::shared_ptr<detail::RunningRoutine> routine_;
};

}  // namespace resident::host
