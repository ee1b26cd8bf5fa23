#pragma once

#include <cstdint>
#include <tuple>

#include "host/object/RecordField.h"
#include "host/scene/Component.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

class NotchEditorHolder;

// Insets in device pixels a developer simulates.
struct NotchDebugInfo {
    std::int32_t NotchTop = 0;
    std::int32_t NotchLeft = 0;
    std::int32_t NotchDown = 0;
    std::int32_t NotchRight = 0;
    static auto RecordFields() {
        return std::make_tuple(host::RecordField{"NotchTop", &NotchDebugInfo::NotchTop},
                               host::RecordField{"NotchLeft", &NotchDebugInfo::NotchLeft},
                               host::RecordField{"NotchDown", &NotchDebugInfo::NotchDown},
                               host::RecordField{"NotchRight", &NotchDebugInfo::NotchRight});
    }
};

struct NotchEditorState final : host::EngineService {
    explicit NotchEditorState(host::Engine&) {}
    host::Ref<NotchEditorHolder> Instance;
};

// Holds the insets the editor's notch helper reports, so a layout can be
// tried against a cutout on the desktop. The latest one created is the one used.
class NotchEditorHolder final : public host::Component {
public:
    static inline host::ServiceSlot<NotchEditorState, &NotchEditorState::Instance> Instance;
    NotchDebugInfo DebugInfo;

protected:
    void Awake() override;
};

}  // namespace resident
