/*
 * Holds only references, filled from scene data by the registered names; the manager checks the
 * widgets it uses for null, so a scene may leave them out.
 */
#pragma once

#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"
#include "host/ui/Text.h"

namespace resident {

// The message box's widgets, set in the scene; LoginMessageBoxTipsViewMgr
// gives them their behaviour.
class LoginMessageBoxTipsView final : public host::Component {
public:
    static constexpr const char* kTypeName = "LoginMessageBoxTipsView";
    static void RegisterType();

    host::Ref<host::SceneObject> Frame;
    host::Ref<host::Button> BtnBack;
    host::Ref<host::SceneObject> MaskBg;
    host::Ref<host::Text> DesTitle;
    host::Ref<host::Text> DesContent;
    host::Ref<host::Text> DesConfirm;
    // Belongs to BtnCancel, which Show hides as a whole when this text would be empty.
    host::Ref<host::Text> DesCancel;
    host::Ref<host::Button> BtnConfirm;
    // The manager adds no listener to this one, so a press gives no answer.
    host::Ref<host::Button> BtnClose;
    host::Ref<host::Button> BtnCancel;
};

}  // namespace resident
