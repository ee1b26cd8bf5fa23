#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/object/Object.h"
#include "host/scene/SceneObject.h"
#include "login/LoginMessageBoxTipsView.h"

namespace resident {

// The login screen's one message box. A second Show while a box is open
// replaces its texts and its pending callback: the first caller is never
// answered. Closing calls the pending callback, then hides the box.
class LoginMessageBoxTipsViewMgr : public std::enable_shared_from_this<LoginMessageBoxTipsViewMgr> {
public:
    using Callback = std::function<void(bool)>;

    host::Ref<host::SceneObject> BoxSceneObject;
    host::Ref<LoginMessageBoxTipsView> TipsView;

    // Takes the widgets' own scene object as the box, then wires the buttons.
    void InitialForLogin(LoginMessageBoxTipsView* tipsView);
    // Back and cancel answer false, confirm true; the close button does nothing.
    void Initial();
    // With an empty `cancelName` only the confirm button shows. Without widgets
    // the request is dropped and `callback` never runs.
    void Show(const std::string& title, const std::string& content, const std::string& confirmName,
              const std::string& cancelName, Callback callback);
    // Hides the box and forgets its callback.
    void Hide();

    bool isShowing() const { return BoxSceneObject && BoxSceneObject->activeSelf(); }

private:
    void Answer(bool value);

    Callback _callback;
    host::Ref<LoginMessageBoxTipsView> View;
    // Counts Show calls, so an answer whose callback opened the next box does not hide it.
    std::uint64_t shown_ = 0;
};

}  // namespace resident
