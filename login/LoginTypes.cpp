/*
 * Registers the login layer's component types by name, once per process, however often Register is
 * called. The constant above Register triggers it during static initialisation, and explicit calls
 * are harmless repeats.
 */
#include "login/LoginTypes.h"

#include "host/object/TypeRegistry.h"
#include "login/LocalizedText.h"
#include "login/LoginInputPanel.h"
#include "login/LoginMessageBoxInputView.h"
#include "login/LoginMessageBoxTipsView.h"
#include "login/LoginPermissionView.h"
#include "login/LoginUpdatePanel.h"
#include "login/LoginView.h"

namespace resident {

namespace {
// Scenes may name these types before anything else touches the login layer.
const bool kRegistered = (LoginTypes::Register(), true);
}  // namespace

void LoginTypes::Register() {
    // A function-local static runs its initialiser exactly once, on the first call, even when that
    // call comes from another static's initialiser.
    static const bool once = [] {
        LoginView::RegisterType();
        LoginUpdatePanel::RegisterType();
        LoginMessageBoxTipsView::RegisterType();
        LoginMessageBoxInputView::RegisterType();
        LoginPermissionView::RegisterType();
        // Has no fields to map, so the bare type is registered here without a RegisterType of its
        // own.
        host::TypeRegistry::Register<LoginInputPanel>(LoginInputPanel::kTypeName);
        LocalizedText::RegisterType();
        return true;
    }();
    (void)once;
    (void)kRegistered;
}

}  // namespace resident
