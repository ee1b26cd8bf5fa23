#include "host/app/DeveloperConsole.h"

namespace resident::host {
namespace {

bool& Visible() {
    static bool visible = false;
    return visible;
}

}  // namespace

bool DeveloperConsole::visible() {
    return Visible();
}
void DeveloperConsole::setVisible(bool visible) {
    Visible() = visible;
}

}  // namespace resident::host
