/*
 * Passes the requested frame rate straight to the host application.
 */
#include "core/GameHost.h"

#include "host/app/Application.h"

namespace resident {

void GameHost::SetTargetFrameRate(int targetFrameRate) {
    host::Application::setTargetFrameRate(targetFrameRate);
}

}  // namespace resident
