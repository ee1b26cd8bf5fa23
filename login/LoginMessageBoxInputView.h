#pragma once

#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/ui/Button.h"
#include "host/ui/InputField.h"
#include "host/ui/Text.h"

namespace resident {

// An input box's widgets, for the main logic; the resident layer gives them no behaviour.
class LoginMessageBoxInputView final : public host::Component {
public:
    static constexpr const char* kTypeName = "LoginMessageBoxInputView";
    static void RegisterType();

    host::Ref<host::Text> DesTitle;
    host::Ref<host::InputField> InputField;
    host::Ref<host::Button> BtnConfirm;
    host::Ref<host::Button> BtnCancel;
};

}  // namespace resident
