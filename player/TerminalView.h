#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/NC_Observer.h"
#include "host/object/Object.h"
#include "host/scene/Engine.h"

namespace resident {
class INotificationCentre;
class LoginMessageBoxTipsView;
}  // namespace resident

namespace resident::player {

// Lines typed by the person at the terminal, read without waiting.
class LineInput {
public:
    virtual ~LineInput() = default;
    // The next complete line (without its end), if one was typed.
    virtual std::optional<std::string> Poll() = 0;
    // True once nothing more can come (end of input).
    virtual bool closed() const = 0;
};

// Standard input, polled without blocking the frame loop.
std::unique_ptr<LineInput> StandardInput();

struct TerminalViewOptions {
    // Confirm every message box as soon as it shows.
    bool yes = false;
    // Answer boxes from the keyboard (headless); otherwise they wait for a click in the window.
    bool prompts = true;
    // Update the current stage's line in place; otherwise print a line per change worth reading.
    bool inPlace = true;
};

// The login screen as text: one line per stage of the start-up progress with
// its text and the login bar, updated as the flow posts progress, and each
// message box as a prompt answered from the keyboard (Enter or "y" confirms,
// "n" cancels or goes back). It reads and clicks the view's own widgets, so
// the flow cannot tell it from a player.
class TerminalView {
public:
    using Write = std::function<void(const std::string&)>;

    TerminalView(host::Engine& engine, TerminalViewOptions options, Write write, std::unique_ptr<LineInput> input);
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    // Ends the current line (before the program prints anything else).
    void Finish();

    // "[####......]  40%" for a bar position of 0..1.
    static std::string Bar(float position, int width = 24);

private:
    struct Line {
        std::string key;
        std::string msg;
        float bar = 0;
        float printedBar = -1;
        std::string printedMsg;
    };
    struct Box {
        std::string title;
        std::string content;
        std::string confirm;
        std::string cancel;
        bool operator==(const Box&) const = default;
    };

    void Frame();
    void Listen();
    void OnProgress(const std::string& key, const std::string& msg, float progress);
    void DrawLine(bool force);
    void WatchBox();
    std::optional<Box> CurrentBox(LoginMessageBoxTipsView*& widgets) const;
    void Prompt(const Box& box);
    void Answer(LoginMessageBoxTipsView& widgets, const std::string& reply);

    host::Engine& engine_;
    TerminalViewOptions options_;
    Write write_;
    std::unique_ptr<LineInput> input_;
    host::Engine::HookId hook_ = 0;
    host::Ref<INotificationCentre> listening_;
    NC_ObserverPtr observer_;
    std::optional<Line> line_;
    bool lineOpen_ = false;
    std::optional<Box> prompted_;
    bool toldClosed_ = false;
};

}  // namespace resident::player
