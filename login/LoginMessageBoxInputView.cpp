/*
 * Ties the names used in scene data to the input box's widget references; changing a string here
 * breaks scenes that use it.
 */
#include "login/LoginMessageBoxInputView.h"

#include "host/object/TypeRegistry.h"

namespace resident {

void LoginMessageBoxInputView::RegisterType() {
    using V = LoginMessageBoxInputView;
    host::TypeRegistry::Register<V>(kTypeName)
        .Field("DesTitle", &V::DesTitle)
        .Field("InputField", &V::InputField)
        .Field("BtnConfirm", &V::BtnConfirm)
        .Field("BtnCancel", &V::BtnCancel);
}

}  // namespace resident
