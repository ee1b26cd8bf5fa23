/*
 * Reads the simulated insets from the current holder on every call, so an edited value shows at
 * the next query and SetDirty has nothing to clear.
 */
#include "render/NotchHelperEditor.h"

#include "render/NotchEditorHolder.h"

namespace resident {
namespace {
// Points into the holder itself, so use it at once and don't keep it.
const NotchDebugInfo* Info() {
    const NotchEditorHolder* holder = NotchEditorHolder::Instance.get();
    return holder ? &holder->DebugInfo : nullptr;
}
}  // namespace

float NotchHelperEditor::GetNotchTop() {
    const NotchDebugInfo* i = Info();
    return i ? static_cast<float>(i->NotchTop) : 0;
}

float NotchHelperEditor::GetNotchBottom() {
    const NotchDebugInfo* i = Info();
    return i ? static_cast<float>(i->NotchDown) : 0;
}

float NotchHelperEditor::GetNotchLeft() {
    const NotchDebugInfo* i = Info();
    return i ? static_cast<float>(i->NotchLeft) : 0;
}

float NotchHelperEditor::GetNotchRight() {
    const NotchDebugInfo* i = Info();
    return i ? static_cast<float>(i->NotchRight) : 0;
}

}  // namespace resident
