#include "host/input/Input.h"

#include "host/scene/Engine.h"

namespace resident::host {
namespace {
InputState* State() {
    Engine* e = Engine::TryCurrent();
    return e ? &e->input() : nullptr;
}
const std::string kEmpty;
}  // namespace

void InputState::BeginFrame() {
    downThisFrame.clear();
    for (KeyCode k : injectedDown) {
        downThisFrame.insert(k);
        held.insert(k);
    }
    for (KeyCode k : injectedUp) held.erase(k);
    injectedDown.clear();
    injectedUp.clear();
    textThisFrame = std::move(injectedText);
    injectedText.clear();
}

bool Input::GetKeyDown(KeyCode key) {
    auto* s = State();
    return s && s->downThisFrame.count(key) > 0;
}
bool Input::GetKey(KeyCode key) {
    auto* s = State();
    return s && (s->held.count(key) > 0 || s->downThisFrame.count(key) > 0);
}
bool Input::anyKeyDown() {
    auto* s = State();
    return s && !s->downThisFrame.empty();
}
void Input::InjectKeyDown(KeyCode key) {
    if (auto* s = State()) s->injectedDown.push_back(key);
}
void Input::InjectKeyUp(KeyCode key) {
    if (auto* s = State()) s->injectedUp.push_back(key);
}
const std::string& Input::inputString() {
    auto* s = State();
    return s ? s->textThisFrame : kEmpty;
}
void Input::InjectText(const std::string& text) {
    if (auto* s = State()) s->injectedText += text;
}

}  // namespace resident::host
