#include "host/routines/RoutineHandle.h"

#include "host/routines/RoutineRunner.h"

namespace host {

bool RoutineHandle::running() const {
    return routine_ && !routine_->finished;
}

}  // namespace host
