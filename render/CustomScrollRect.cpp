/*
 * Decides at the start of a drag whether this view or the enclosing one scrolls, and keeps to that
 * choice until the drag ends. Awake finds the enclosing view and this view's own direction,
 * OnBeginDrag records the direction of the drag, and the later handlers compare the two through
 * HandsOver.
 */
#include "render/CustomScrollRect.h"

#include <cmath>

#include "core/GameExtension.h"
#include "host/scene/SceneObject.h"
#include "host/ui/ExecuteEvents.h"

namespace resident {

void CustomScrollRect::Awake() {
    ScrollRect::Awake();
    // The search starts at the parent object, so this view cannot find itself.
    if (host::SceneObject* parent = sceneObject().parentObject())
        m_Parent = parent->GetComponentInParent<host::ScrollRect>(true);
    m_Direction = horizontal ? Direction::Horizontal : Direction::Vertical;
    if (host::Transform* marker = transform().Find("#ShowNotEnd")) showNotEnd = &marker->sceneObject();
    // The listener holds a Ref rather than a bare this, so it does nothing once the view is gone.
    onValueChanged.AddListener([self = host::Ref<CustomScrollRect>(this)](host::Vec2) {
        if (CustomScrollRect* view = self.get()) view->OnValueChanged();
    });
}

void CustomScrollRect::OnValueChanged() {
    host::SceneObject* marker = showNotEnd.get();
    if (!marker) return;
    const float position = vertical ? verticalNormalizedPosition() : horizontalNormalizedPosition();
    GameExtension::SetActiveWhenNeeded(marker, position > 0.01f);
}

bool CustomScrollRect::HandsOver() const {
    return m_Parent.get() && m_BeginDragDirection != m_Direction;
}

// Ties count as vertical: a delta of (5, 5) scrolls a vertical view, while (8, 3) is horizontal
// and goes to its enclosing view. The direction is stored before the choice because OnDrag and
// OnEndDrag repeat the same test. With no enclosing view, this view takes every drag.
void CustomScrollRect::OnBeginDrag(host::PointerEventData& eventData) {
    host::ScrollRect* parent = m_Parent.get();
    if (parent)
        m_BeginDragDirection =
            std::abs(eventData.delta.y) >= std::abs(eventData.delta.x) ? Direction::Vertical : Direction::Horizontal;
    if (!parent || m_BeginDragDirection == m_Direction) {
        ScrollRect::OnBeginDrag(eventData);
        return;
    }
    host::ExecuteEvents::Execute<host::IBeginDragHandler>(&parent->sceneObject(), eventData);
}

void CustomScrollRect::OnDrag(host::PointerEventData& eventData) {
    if (HandsOver())
        host::ExecuteEvents::Execute<host::IDragHandler>(&m_Parent->sceneObject(), eventData);
    else
        ScrollRect::OnDrag(eventData);
}

void CustomScrollRect::OnEndDrag(host::PointerEventData& eventData) {
    if (HandsOver())
        host::ExecuteEvents::Execute<host::IEndDragHandler>(&m_Parent->sceneObject(), eventData);
    else
        ScrollRect::OnEndDrag(eventData);
}

void CustomScrollRect::OnScroll(host::PointerEventData& eventData) {
    if (HandsOver())
        host::ExecuteEvents::Execute<host::IScrollHandler>(&m_Parent->sceneObject(), eventData);
    else
        ScrollRect::OnScroll(eventData);
}

}  // namespace resident
