/*
 * Runs one reusable message box: InitialForLogin takes the view and wires its buttons, Show fills
 * and opens it, and a press goes through Answer to the pending callback. Initialisation must come
 * before Show, which does nothing without a view. The manager has to be owned by a shared_ptr,
 * because the button listeners reach it through a weak pointer.
 */
#include "login/LoginMessageBoxTipsViewMgr.h"

#include "core/GameExtension.h"

namespace resident {

namespace {

void SetShown(host::Component* widget, bool shown) {
    if (widget) GameExtension::SetActiveWhenNeeded(&widget->sceneObject(), shown);
}

void SetText(const host::Ref<host::Text>& text, const std::string& value) {
    if (text) text->text = value;
}

}  // namespace

void LoginMessageBoxTipsViewMgr::InitialForLogin(LoginMessageBoxTipsView* tipsView) {
    BoxSceneObject = tipsView ? &tipsView->sceneObject() : nullptr;
    View = tipsView;
    Initial();
}

void LoginMessageBoxTipsViewMgr::Initial() {
    TipsView = View;
    if (!View) return;
    // The buttons may outlive the manager (they belong to the scene).
    std::weak_ptr<LoginMessageBoxTipsViewMgr> self = weak_from_this();
    // Listeners are added and none removed, so each further call on the same view adds another
    // answer per press.
    auto wire = [&self](const host::Ref<host::Button>& button, bool value) {
        if (!button) return;
        button->onClick.AddListener([self, value] {
            // The locked pointer keeps the manager alive until Answer returns, even if the
            // callback drops the last other owner.
            if (auto manager = self.lock()) manager->Answer(value);
        });
    };
    wire(View->BtnBack, false);
    wire(View->BtnCancel, false);
    wire(View->BtnConfirm, true);
}

void LoginMessageBoxTipsViewMgr::Show(const std::string& title, const std::string& content,
                                      const std::string& confirmName, const std::string& cancelName,
                                      Callback callback) {
    if (!View) return;
    ++shown_;
    SetShown(View->BtnConfirm.get(), true);
    SetText(View->DesConfirm, confirmName);
    // Shown again each time, as an earlier box without a cancel name may have left it hidden.
    SetShown(View->BtnCancel.get(), true);
    SetText(View->DesCancel, cancelName);
    _callback = std::move(callback);
    GameExtension::SetActiveWhenNeeded(BoxSceneObject.get(), true);
    SetText(View->DesTitle, title);
    SetText(View->DesContent, content);
    if (cancelName.empty()) SetShown(View->BtnCancel.get(), false);
}

void LoginMessageBoxTipsViewMgr::Hide() {
    if (!View) return;
    _callback = nullptr;
    GameExtension::SetActiveWhenNeeded(BoxSceneObject.get(), false);
}

void LoginMessageBoxTipsViewMgr::Answer(bool value) {
    // If box 3 is answered and its callback calls Show, shown_ becomes 4, differs from the 3 kept
    // here, and Hide is skipped.
    const std::uint64_t answered = shown_;
    // A copy: the callback may Show the next box, which replaces _callback.
    if (Callback callback = _callback) callback(value);
    // The callback runs before the box is hidden; a box it opened stays open.
    if (shown_ == answered) Hide();
}

}  // namespace resident
