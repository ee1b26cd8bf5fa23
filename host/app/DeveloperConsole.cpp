#include "host/app/DeveloperConsole.h"

#include "host/scene/Engine.h"

namespace resident::host {
namespace {

struct ConsoleState final : EngineService {
    explicit ConsoleState(Engine&) {}
    bool visible = false;
};

ConsoleState& State() {
    return Engine::Current().Service<ConsoleState>();
}

}  // namespace

bool DeveloperConsole::visible() {
    return State().visible;
}
void DeveloperConsole::setVisible(bool visible) {
    State().visible = visible;
}

}  // namespace resident::host
