#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/math/Vector.h"

namespace resident::host {

enum class KeyCode : std::int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,  // also the Android back key
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

enum class PointerEventKind { Move, Down, Up, Scroll };

// One thing the pointer did, in screen pixels from the lower-left corner (y up).
// Button 0 is the primary (left) button, 1 the secondary, 2 the middle.
struct PointerEvent {
    PointerEventKind kind = PointerEventKind::Move;
    Vec2 position;
    int button = 0;
    Vec2 scrollDelta;  // Scroll only: wheel steps, +y away from the user
};

// Keys that went down during this frame, text typed and what the pointer did.
// Tests and the window inject them; the frame loop publishes what was injected
// since the previous frame. Pointer events keep their order, so a press and a
// release injected for the same frame still make a click.
class Input {
public:
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool anyKeyDown();
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);
    // Text typed since the previous frame.
    static const std::string& inputString();
    static void InjectText(const std::string& text);

    static constexpr int kPointerButtons = 3;
    static Vec2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Wheel movement summed over this frame.
    static Vec2 mouseScrollDelta();
    // What the pointer did this frame, in the order it happened.
    static const std::vector<PointerEvent>& pointerEvents();
    static void InjectPointerMove(Vec2 position);
    static void InjectPointerDown(Vec2 position, int button = 0);
    static void InjectPointerUp(Vec2 position, int button = 0);
    static void InjectScroll(Vec2 position, Vec2 delta);
    // Move, press and release at one place.
    static void InjectClick(Vec2 position, int button = 0);
};

struct InputState {
    std::set<KeyCode> downThisFrame;
    std::set<KeyCode> held;
    std::vector<KeyCode> injectedDown;
    std::vector<KeyCode> injectedUp;
    std::string textThisFrame;
    std::string injectedText;

    std::vector<PointerEvent> pointerThisFrame;
    std::vector<PointerEvent> injectedPointer;
    Vec2 pointerPosition;
    Vec2 scrollThisFrame;
    bool buttonHeld[Input::kPointerButtons] = {};
    bool buttonDown[Input::kPointerButtons] = {};
    bool buttonUp[Input::kPointerButtons] = {};
    void BeginFrame();

private:
    void PublishPointer();
};

}  // namespace resident::host
