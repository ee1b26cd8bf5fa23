#include "core/GameHost.h"

#include "host/app/Application.h"

void GameHost::SetTargetFrameRate(int targetFrameRate) { host::Application::setTargetFrameRate(targetFrameRate); }
