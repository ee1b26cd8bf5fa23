#include "host/input/Input.h"

#include "host/scene/Engine.h"

namespace resident::host {
namespace {
InputState* State() {
    Engine* e = Engine::TryCurrent();
    return e ? &e->input() : nullptr;
}
const std::string kEmpty;
const std::vector<PointerEvent> kNoPointerEvents;

bool ValidButton(int button) {
    return button >= 0 && button < Input::kPointerButtons;
}

void Inject(PointerEvent e) {
    if (auto* s = State()) s->injectedPointer.push_back(e);
}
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
    PublishPointer();
}

void InputState::PublishPointer() {
    pointerThisFrame.swap(injectedPointer);
    injectedPointer.clear();
    scrollThisFrame = {};
    for (int b = 0; b < Input::kPointerButtons; ++b) buttonDown[b] = buttonUp[b] = false;
    for (const PointerEvent& e : pointerThisFrame) {
        pointerPosition = e.position;
        bool validButton = e.button >= 0 && e.button < Input::kPointerButtons;
        if (e.kind == PointerEventKind::Scroll) scrollThisFrame += e.scrollDelta;
        if (e.kind == PointerEventKind::Down && validButton) buttonDown[e.button] = buttonHeld[e.button] = true;
        if (e.kind == PointerEventKind::Up && validButton) {
            buttonUp[e.button] = true;
            buttonHeld[e.button] = false;
        }
    }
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

Vec2 Input::mousePosition() {
    auto* s = State();
    return s ? s->pointerPosition : Vec2{};
}
bool Input::GetMouseButton(int button) {
    auto* s = State();
    return s && ValidButton(button) && (s->buttonHeld[button] || s->buttonDown[button]);
}
bool Input::GetMouseButtonDown(int button) {
    auto* s = State();
    return s && ValidButton(button) && s->buttonDown[button];
}
bool Input::GetMouseButtonUp(int button) {
    auto* s = State();
    return s && ValidButton(button) && s->buttonUp[button];
}
Vec2 Input::mouseScrollDelta() {
    auto* s = State();
    return s ? s->scrollThisFrame : Vec2{};
}
const std::vector<PointerEvent>& Input::pointerEvents() {
    auto* s = State();
    return s ? s->pointerThisFrame : kNoPointerEvents;
}
void Input::InjectPointerMove(Vec2 position) {
    Inject({PointerEventKind::Move, position, 0, {}});
}
void Input::InjectPointerDown(Vec2 position, int button) {
    Inject({PointerEventKind::Down, position, button, {}});
}
void Input::InjectPointerUp(Vec2 position, int button) {
    Inject({PointerEventKind::Up, position, button, {}});
}
void Input::InjectScroll(Vec2 position, Vec2 delta) {
    Inject({PointerEventKind::Scroll, position, 0, delta});
}
void Input::InjectClick(Vec2 position, int button) {
    InjectPointerMove(position);
    InjectPointerDown(position, button);
    InjectPointerUp(position, button);
}

}  // namespace resident::host
