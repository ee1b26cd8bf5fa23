#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/NC_Observer.h"
#include "host/object/Object.h"
#include "host/scene/Engine.h"
#include "host/ui/Button.h"
#include "player/ProgressListener.h"

namespace resident {
class INotificationCentre;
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
    // Write each typed answer after its prompt: input that is not a terminal
    // (a pipe, a file) is not echoed, and the next line would run on after "> ".
    bool echoAnswers = false;
    // The terminal's width in columns, asked before each rewrite of the line
    // in place (a terminal can be resized); none or 0 for no limit. A line
    // wider than the terminal wraps, and the carriage return would then
    // rewrite only its last part.
    std::function<int()> columns;
};

// The login screen as text: one line per stage of the start-up progress with
// its text and the login bar, updated as the flow posts progress, and each
// message box, and the consent screen, as a prompt answered from the keyboard
// (Enter or "y" confirms, "n" cancels, declines or goes back; "q" stops the
// player, asked or not). It reads and
// clicks the views' own widgets, so the flow cannot tell it from a player.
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
    // The text cut to fit `columns` terminal columns, with "..." where it was
    // cut; East Asian wide characters take two columns.
    static std::string FitToColumns(std::string_view text, int columns);

private:
    struct Line {
        std::string key;
        std::string msg;
        float bar = 0;
        float printedBar = -1;
        std::string printedMsg;
    };
    // What a question shows, to tell a new one from the one already asked.
    struct Texts {
        std::string title;
        std::string content;
        std::string confirm;
        std::string cancel;
        bool operator==(const Texts&) const = default;
    };
    // A message box or the consent screen, with the buttons an answer clicks.
    struct Question {
        Texts texts;
        host::Ref<host::Button> yes;
        host::Ref<host::Button> no;
    };

    void Frame();
    void OnProgress(const std::string& key, const std::string& msg, float progress);
    void DrawLine(bool force);
    void WatchQuestion();
    void WatchTypedAhead();
    std::optional<std::string> NextLine();
    static bool IsQuit(const std::string& reply);
    void Quit();
    std::optional<Question> CurrentQuestion() const;
    void Prompt(const Texts& texts);
    void Answer(const Question& question, const std::string& reply);

    host::Engine& engine_;
    TerminalViewOptions options_;
    Write write_;
    std::unique_ptr<LineInput> input_;
    host::Engine::HookId hook_ = 0;
    ProgressListener progress_{
        [this](const std::string& key, const std::string& msg, float progress) { OnProgress(key, msg, progress); }};
    std::optional<Line> line_;
    bool lineOpen_ = false;
    std::optional<Texts> prompted_;
    // Lines typed while nothing was asked, kept for the next question.
    std::deque<std::string> typedAhead_;
    bool toldClosed_ = false;
};

}  // namespace resident::player
