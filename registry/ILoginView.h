#pragma once

#include <functional>
#include <string>

namespace resident {

// What the start-up controller needs of the login view: the view lives in the
// login layer above the controller, so the controller reaches the live view
// through the registry (`GameRegistry::LoginViewInstance`), which the view
// fills when it is created and which empties itself when the view is gone.
class ILoginView {
public:
    virtual ~ILoginView() = default;

    // Starts the update flow on the view.
    virtual void Initial() = 0;
    // The view's message box: one box at a time; with an empty `cancelName`
    // only the confirm button shows; `callback` runs once when the box closes,
    // with true for confirm.
    virtual void ShowMessageBox(std::string title, std::string content, std::string confirmName, std::string cancelName,
                                std::function<void(bool)> callback) = 0;
};

}  // namespace resident
