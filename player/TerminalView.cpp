#include "player/TerminalView.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/INotificationCentre.h"
#include "host/text/Utf8.h"
#include "login/LoginPermissionView.h"
#include "login/LoginView.h"
#include "registry/GameRegistry.h"

namespace resident::player {

namespace {

// Bytes from file descriptor 0 as lines; never waits.
class StdinLines final : public LineInput {
public:
    std::optional<std::string> Poll() override {
        Fill();
        auto end = pending_.find('\n');
        if (end == std::string::npos) {
            // The last line before the end of input counts without its newline.
            if (!closed_ || pending_.empty()) return std::nullopt;
            return std::exchange(pending_, {});
        }
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    bool closed() const override { return closed_ && pending_.empty(); }

private:
    void Fill() {
        while (!closed_) {
            pollfd fd{0, POLLIN, 0};
            if (::poll(&fd, 1, 0) <= 0) return;
            char buffer[256];
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n <= 0) {
                closed_ = true;
                return;
            }
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    std::string pending_;
    bool closed_ = false;
};

std::string Trimmed(std::string text) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

// Texts reach the terminal from the server too (a version in the server list):
// control characters, escape sequences above all, are shown as '?' rather
// than left to the terminal to act on. Line breaks stay where the caller wants them.
std::string Printable(std::string_view text, bool keepLineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool control = c < 0x20 || c == 0x7f;
        out += control && !(keepLineBreaks && ch == '\n') ? '?' : ch;
    }
    return out;
}

// Columns a code point takes in a terminal: the wide and full-width blocks
// (CJK, kana, hangul, full-width forms) two, everything else here one.
int ColumnsOf(char32_t c) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                      (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

bool Shown(const host::Ref<host::Button>& button) {
    return button && button->sceneObject().activeSelf();
}

}  // namespace

std::unique_ptr<LineInput> StandardInput() {
    return std::make_unique<StdinLines>();
}

TerminalView::TerminalView(host::Engine& engine, TerminalViewOptions options, Write write,
                           std::unique_ptr<LineInput> input)
    : engine_(engine), options_(options), write_(std::move(write)), input_(std::move(input)) {
    hook_ = engine_.AddFrameHook(host::FramePhase::LateUpdate, [this] { Frame(); });
}

TerminalView::~TerminalView() {
    engine_.RemoveFrameHook(hook_);
}

void TerminalView::Finish() {
    if (lineOpen_) write_("\n");
    lineOpen_ = false;
}

std::string TerminalView::Bar(float position, int width) {
    const float clamped = std::clamp(position, 0.0f, 1.0f);
    const int filled = static_cast<int>(std::lround(clamped * static_cast<float>(width)));
    std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(width - filled), '.') + "]";
    const std::string percent = std::to_string(static_cast<int>(std::lround(clamped * 100))) + "%";
    return bar + std::string(5 - std::min<std::size_t>(percent.size(), 4), ' ') + percent;
}

std::string TerminalView::FitToColumns(std::string_view text, int columns) {
    if (columns <= 0) return std::string(text);
    // ASCII, so no terminal takes it for a wide character.
    constexpr std::string_view kCut = "...";
    constexpr int kCutColumns = 3;
    std::string out;
    int used = 0;
    // Where each code point of `out` starts and its width, to take them back whole.
    std::vector<std::pair<std::size_t, int>> points;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const int width = ColumnsOf(host::DecodeUtf8(text, at));
        if (used + width > columns) {
            while (!points.empty() && used + kCutColumns > columns) {
                out.erase(points.back().first);
                used -= points.back().second;
                points.pop_back();
            }
            return out + std::string(kCut.substr(0, static_cast<std::size_t>(std::min(kCutColumns, columns - used))));
        }
        points.emplace_back(out.size(), width);
        used += width;
        out.append(text.substr(start, at - start));
    }
    return out;
}

void TerminalView::Frame() {
    progress_.Listen();
    WatchQuestion();
}

void TerminalView::OnProgress(const std::string& key, const std::string& msg, float progress) {
    const float bar = LoginView::BarPosition(key, progress).value_or(progress);
    if (line_ && line_->key != key) {
        DrawLine(true);
        Finish();
        line_.reset();
    }
    if (!line_) line_ = Line{key, msg, bar};
    line_->msg = msg;
    line_->bar = bar;
    DrawLine(false);
}

void TerminalView::DrawLine(bool force) {
    if (!line_) return;
    Line& l = *line_;
    const bool changed = l.msg != l.printedMsg || l.bar != l.printedBar;
    if (!changed) return;
    const std::string text = Bar(l.bar) + "  " + Printable(l.key, false) + "  " + Printable(l.msg, false);
    if (options_.inPlace) {
        // Carriage return and erase to the end of the line: the stage's line updates where it is.
        // One column stays free, or the cursor would wrap to the next line on some terminals.
        const int columns = options_.columns ? options_.columns() : 0;
        write_("\r" + FitToColumns(text, columns > 1 ? columns - 1 : 0) + "\x1b[K");
        lineOpen_ = true;
    } else {
        // A log a person can read: every new text, and the bar in tenths.
        const bool step = std::floor(l.bar * 10) != std::floor(l.printedBar * 10);
        if (!force && l.msg == l.printedMsg && !step) return;
        write_(text + "\n");
    }
    l.printedMsg = l.msg;
    l.printedBar = l.bar;
}

std::optional<TerminalView::Question> TerminalView::CurrentQuestion() const {
    auto text = [](const host::Ref<host::Text>& t) { return t ? Printable(t->text, true) : std::string(); };
    if (LoginPermissionView* consent = LoginPermissionView::Shown.value().get()) {
        auto label = [&](const host::Ref<host::Button>& b) {
            auto* t = b ? b->sceneObject().GetComponentInChildren<host::Text>() : nullptr;
            return t ? Printable(t->text, false) : std::string();
        };
        return Question{
            {text(consent->DesTitle), text(consent->DesContent), label(consent->BtnAgree), label(consent->BtnQuit)},
            consent->BtnAgree,
            consent->BtnQuit};
    }
    LoginView* view = LoginView::Instance.value().get();
    if (!view || !view->MessageBoxTipsViewMgr || !view->MessageBoxTipsViewMgr->isShowing()) return std::nullopt;
    LoginMessageBoxTipsView* widgets = view->MessageBoxTipsViewMgr->TipsView.get();
    if (!widgets) return std::nullopt;
    Question box{{text(widgets->DesTitle), text(widgets->DesContent), text(widgets->DesConfirm), ""},
                 widgets->BtnConfirm,
                 widgets->BtnBack};
    if (Shown(widgets->BtnCancel)) {
        box.texts.cancel = text(widgets->DesCancel);
        box.no = widgets->BtnCancel;
    }
    return box;
}

bool TerminalView::IsQuit(const std::string& reply) {
    return reply == "q" || reply == "Q" || reply == "quit";
}

void TerminalView::Quit() {
    Finish();
    write_("  (q: stopping)\n");
    engine_.RequestQuit();
}

std::optional<std::string> TerminalView::NextLine() {
    if (!typedAhead_.empty()) {
        std::string line = std::move(typedAhead_.front());
        typedAhead_.pop_front();
        return line;
    }
    return input_ ? input_->Poll() : std::nullopt;
}

void TerminalView::WatchTypedAhead() {
    if (!options_.prompts || !input_) return;
    // The window has no terminal keyboard to read. A line that is not a quit
    // waits for the question it was typed for: answers are often piped in ahead.
    while (auto line = input_->Poll()) {
        if (IsQuit(Trimmed(*line))) {
            Quit();
            return;
        }
        typedAhead_.push_back(std::move(*line));
    }
}

void TerminalView::WatchQuestion() {
    const auto question = CurrentQuestion();
    if (!question) {
        prompted_.reset();
        WatchTypedAhead();
        return;
    }
    if (question->texts != prompted_) {
        Prompt(question->texts);
        prompted_ = question->texts;
    }
    if (options_.yes) {
        write_("  -> " + question->texts.confirm + " (--yes)\n");
        Answer(*question, "y");
        return;
    }
    if (!options_.prompts) return;
    if (auto reply = NextLine()) {
        if (options_.echoAnswers) write_(Printable(*reply, false) + "\n");
        const std::string answer = Trimmed(*reply);
        if (IsQuit(answer)) {
            Quit();
            return;
        }
        Answer(*question, answer);
        return;
    }
    if (input_ && input_->closed() && !toldClosed_) {
        toldClosed_ = true;
        write_("  (no more input: the question stays open; --yes confirms every one)\n");
    }
}

void TerminalView::Prompt(const Texts& box) {
    Finish();
    std::string text = "\n== " + box.title + " ==\n";
    std::string content = box.content;
    for (std::size_t at = 0; (at = content.find('\n', at)) != std::string::npos; at += 4)
        content.replace(at, 1, "\n   ");
    text += "   " + content + "\n";
    if (!options_.yes && !options_.prompts) {
        // The keyboard of the terminal does not answer a box that waits for a click.
        text += "  (answer in the window: " + box.confirm + (box.cancel.empty() ? "" : " / " + box.cancel) + ")\n";
        write_(text);
        if (line_) line_->printedBar = -1;
        return;
    }
    text += box.cancel.empty() ? "  [Enter] " + box.confirm + "\n"
                               : "  [Enter/y] " + box.confirm + "   [n] " + box.cancel + "\n";
    if (!options_.yes) text += "> ";
    write_(text);
    // The next progress starts a line of its own.
    if (line_) line_->printedBar = -1;
}

void TerminalView::Answer(const Question& question, const std::string& reply) {
    const bool confirm = reply.empty() || reply == "y" || reply == "Y" || reply == "yes";
    const bool cancel = reply == "n" || reply == "N" || reply == "no";
    if (!confirm && !cancel) {
        write_("  (Enter or y: confirm; n: cancel; q: stop the player)\n> ");
        return;
    }
    prompted_.reset();
    const host::Ref<host::Button>& button = confirm ? question.yes : question.no;
    if (button) button->onClick.Invoke();
}

}  // namespace resident::player
