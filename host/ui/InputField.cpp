/*
 * Turns typed or assigned text into accepted text and keeps the label in step with it. Assignments
 * and keystrokes both go through Set, which filters with Accepted, stores the result, redraws the
 * label and then reports a change. Focus is tracked apart from the text: activation starts it, and
 * Return, Escape, deselection or disabling ends it. Update reads the keyboard only while focused
 * and refreshes the label each frame so the caret can blink.
 */
#include "host/ui/InputField.h"

#include <cmath>

#include "host/input/Input.h"
#include "host/scene/SceneObject.h"
#include "host/text/Utf8.h"
#include "host/time/Time.h"
#include "host/ui/EventSystem.h"

namespace resident::host {
namespace {

// Judges c against the characters already kept, not the raw input: integer input "x-5" becomes
// "-5", and decimal input "1.2.3" becomes "1.23".
bool Allowed(InputContentType type, char32_t c, const std::string& sofar) {
    switch (type) {
        case InputContentType::IntegerNumber:
            return (c >= U'0' && c <= U'9') || (c == U'-' && sofar.empty());
        case InputContentType::DecimalNumber:
            return (c >= U'0' && c <= U'9') || (c == U'-' && sofar.empty()) ||
                   (c == U'.' && sofar.find('.') == std::string::npos);
        default:
            return c >= 0x20 && c != 0x7F;
    }
}

// Without the last code point.
std::string DropLast(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0) {
        --end;
        // UTF-8 continuation bytes have the form 10xxxxxx, so the walk stops at a lead byte: in 61
        // C3 A9 it passes A9, stops at C3 and keeps 61.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) break;
    }
    return text.substr(0, end);
}

}  // namespace

std::string InputField::Accepted(const std::string& text) const {
    std::string out;
    int count = 0;
    for (char32_t c : Utf8CodePoints(text)) {
        if (characterLimit > 0 && count >= characterLimit) break;
        // Rejected characters do not use up the limit: with a limit of 3, integer input "1a234"
        // gives "123".
        if (!Allowed(contentType, c, out)) continue;
        AppendUtf8(out, c);
        ++count;
    }
    return out;
}

void InputField::Set(const std::string& text, bool notify) {
    std::string accepted = Accepted(text);
    bool changed = accepted != text_;
    text_ = std::move(accepted);
    UpdateLabel();
    if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& text) {
    Set(text, true);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    Set(text, false);
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || focused_) return;
    focused_ = true;
    focusTime_ = Time::unscaledTime();
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the listeners run, so a nested call returns at once and onEndEdit fires once
    // per edit.
    focused_ = false;
    UpdateLabel();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    Selectable::OnDeselect(eventData);
    DeactivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    if (!textComponent) {
        // The usual layout: the label is a child text other than the placeholder.
        for (Text* t : sceneObject().GetComponentsInChildren<Text>(true))
            if (!placeholder.Is(t)) {
                textComponent = t;
                break;
            }
    }
    UpdateLabel();
}

void InputField::OnDisable() {
    // Disabling drops the focus without invoking onEndEdit.
    focused_ = false;
    Selectable::OnDisable();
    UpdateLabel();
}

void InputField::Update() {
    Selectable::Update();
    if (!focused_) return;
    std::string typed = text_;
    for (char c : Input::inputString())
        if (c != '\b' && c != '\r' && c != '\n') typed.push_back(c);
    if (Input::GetKeyDown(KeyCode::Backspace)) typed = DropLast(typed);
    // The filter may refuse what was typed; Set then stores the same text and stays silent.
    if (typed != text_) Set(typed, true);
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Escape)) {
        DeactivateInputField();
        return;
    }
    UpdateLabel();
}

void InputField::UpdateLabel() {
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty() && !focused_);
    Text* label = textComponent.get();
    if (!label) return;
    std::string shown;
    if (contentType == InputContentType::Password)
        for (char32_t c : Utf8CodePoints(text_)) (void)c, shown.push_back('*');
    else
        shown = text_;
    if (focused_) {
        // The phase counts blinks since focus, so the caret starts visible; at 0.85 per second it
        // shows for about 0.59 s, then hides as long.
        float phase = (Time::unscaledTime() - focusTime_) * caretBlinkRate;
        bool caretOn = caretBlinkRate <= 0 || std::fmod(phase, 1.0f) < 0.5f;
        if (caretOn) shown.push_back('|');
    }
    label->text = std::move(shown);
}

}  // namespace resident::host
