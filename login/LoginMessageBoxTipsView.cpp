/*
 * Makes the message box's widget references settable from scene data by name.
 */
#include "login/LoginMessageBoxTipsView.h"

#include "host/object/TypeRegistry.h"

namespace resident {

void LoginMessageBoxTipsView::RegisterType() {
    using V = LoginMessageBoxTipsView;
    // The strings are the contract with the scenes: a member can be renamed freely as long as its
    // string stays the same.
    host::TypeRegistry::Register<V>(kTypeName)
        .Field("Frame", &V::Frame)
        .Field("BtnBack", &V::BtnBack)
        .Field("MaskBg", &V::MaskBg)
        .Field("DesTitle", &V::DesTitle)
        .Field("DesContent", &V::DesContent)
        .Field("DesConfirm", &V::DesConfirm)
        .Field("DesCancel", &V::DesCancel)
        .Field("BtnConfirm", &V::BtnConfirm)
        .Field("BtnClose", &V::BtnClose)
        .Field("BtnCancel", &V::BtnCancel);
}

}  // namespace resident
