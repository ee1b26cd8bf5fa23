/*
 * An empty handle and a finished routine both report not running.
 */
#include "host/routines/RoutineHandle.h"

#include "host/routines/RoutineRunner.h"

namespace resident::host {

bool RoutineHandle::running() const {
    return routine_ && !routine_->finished;
}

}  // namespace resident::host
