#pragma once

#include <string>

#include "host/ui/Selectable.h"
#include "host/ui/Text.h"
#include "host/ui/UIEvent.h"

namespace resident::host {

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Password };

// A one-line text the player types into. A click focuses it; while focused it
// takes the text typed each frame, Backspace removes the last character, and
// Return or Escape (or selecting something else) ends the edit. It shows its
// text (masked for passwords) in `textComponent` with a blinking caret, and
// `placeholder` while the text is empty.
class InputField : public Selectable, public IPointerClickHandler {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;  // in characters; 0 for none
    InputContentType contentType = InputContentType::Standard;
    float caretBlinkRate = 0.85f;  // blinks per second
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Cut to the limit and the content type; tells onValueChanged when it changed.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::string Accepted(const std::string& text) const;
    void Set(const std::string& text, bool notify);
    void UpdateLabel();
    std::string text_;
    bool focused_ = false;
    float focusTime_ = 0;
};

}  // namespace resident::host
