#include "core/MonitorMgr.h"

#include "host/app/Application.h"

void MonitorMgr::Start() {
    int target = host::Application::targetFrameRate();
    RecordCount = target * SECONDS;
    AddCount = target;
}
