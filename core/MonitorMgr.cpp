/*
 * Derives window sizes from the target frame rate: 60 gives 600 and 60.
 */
#include "core/MonitorMgr.h"

#include "host/app/Application.h"

namespace resident {

void MonitorMgr::Start() {
    int target = host::Application::targetFrameRate();
    RecordCount = target * SECONDS;
    AddCount = target;
}

}  // namespace resident
