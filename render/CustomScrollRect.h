#pragma once

#include <cstdint>

#include "host/ui/ScrollRect.h"

namespace resident {

// A scroll view inside another one (a vertical list in a horizontal pager):
// a drag that starts across this view's direction goes to the enclosing view
// for its whole length; one along it scrolls this view. The child
// "#ShowNotEnd" is shown while the view is not scrolled to its end.
class CustomScrollRect final : public host::ScrollRect {
public:
    enum class Direction : std::int32_t { Horizontal = 0, Vertical = 1 };

    host::Ref<host::SceneObject> showNotEnd;
    host::Ref<host::ScrollRect> m_Parent;
    Direction m_Direction = Direction::Horizontal;
    Direction m_BeginDragDirection = Direction::Horizontal;

    void OnBeginDrag(host::PointerEventData& eventData) override;
    void OnDrag(host::PointerEventData& eventData) override;
    void OnEndDrag(host::PointerEventData& eventData) override;
    void OnScroll(host::PointerEventData& eventData) override;

protected:
    void Awake() override;

private:
    void OnValueChanged();
    // The drag began across this view and there is a view to hand it to.
    bool HandsOver() const;
};

}  // namespace resident
