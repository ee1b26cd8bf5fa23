#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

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

// Keys that went down during this frame. Tests and the player inject them;
// the frame loop publishes what was injected since the previous frame.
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
};

struct InputState {
    std::set<KeyCode> downThisFrame;
    std::set<KeyCode> held;
    std::vector<KeyCode> injectedDown;
    std::vector<KeyCode> injectedUp;
    std::string textThisFrame;
    std::string injectedText;
    void BeginFrame();
};

}  // namespace resident::host
