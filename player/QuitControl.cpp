#include "player/QuitControl.h"

#include <csignal>

#include "host/app/Application.h"
#include "host/input/Input.h"
#include "host/scene/SceneObject.h"
#include "host/ui/EventSystem.h"
#include "host/ui/InputField.h"
#include "startup/GameMgr.h"

namespace resident::player {

namespace {

// A signal handler may only set a flag; the frame hook reads it.
volatile std::sig_atomic_t received = 0;
struct sigaction previousInt {};
struct sigaction previousTerm {};

extern "C" void OnSignal(int number) {
    received = number;
}

void Install(int number, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a terminal question waiting on a line ends with the
    // interrupted read, so the quit is seen at the next frame. SA_RESETHAND:
    // the second Ctrl-C is the default one.
    action.sa_flags = SA_RESETHAND;
    sigaction(number, &action, &previous);
}

bool TypingIntoAField(host::Engine& engine) {
    host::SceneObject* selected = engine.Service<host::EventSystem>().currentSelectedObject();
    if (!selected) return false;
    auto* field = selected->GetComponent<host::InputField>();
    return field && field->isFocused();
}

}  // namespace

QuitControl::QuitControl(host::Engine& engine) : engine_(engine) {
    received = 0;
    Install(SIGINT, previousInt);
    Install(SIGTERM, previousTerm);
    hook_ = engine_.AddFrameHook(host::FramePhase::EarlyUpdate, [this] { Frame(); });
}

QuitControl::~QuitControl() {
    engine_.RemoveFrameHook(hook_);
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

int QuitControl::signal() const {
    return received;
}

void QuitControl::Frame() {
    if (received != 0) {
        engine_.RequestQuit();
        return;
    }
    const bool q = host::Input::GetKeyDown(host::KeyCode::Q);
    const bool escape =
        host::Input::GetKeyDown(host::KeyCode::Escape) && !GameMgr::EscapeIsBackKey(host::Application::platform());
    if ((q || escape) && !TypingIntoAField(engine_)) engine_.RequestQuit();
}

}  // namespace resident::player
