#include "login/LoginTypes.h"

#include "host/object/TypeRegistry.h"
#include "login/LoginInputPanel.h"
#include "login/LoginMessageBoxInputView.h"
#include "login/LoginMessageBoxTipsView.h"
#include "login/LoginPermissionView.h"
#include "login/LoginUpdatePanel.h"
#include "login/LoginView.h"

namespace resident {

void LoginTypes::Register() {
    LoginView::RegisterType();
    LoginUpdatePanel::RegisterType();
    LoginMessageBoxTipsView::RegisterType();
    LoginMessageBoxInputView::RegisterType();
    LoginPermissionView::RegisterType();
    host::TypeRegistry::Register<LoginInputPanel>(LoginInputPanel::kTypeName);
}

}  // namespace resident
