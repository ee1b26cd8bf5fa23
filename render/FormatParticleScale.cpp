/*
 * Scales an effect once to suit its cell, waiting in a task until the sizes can be trusted. The
 * width comes from the grid two levels up if there is one, otherwise from the cell's own
 * rectangle.
 */
#include "render/FormatParticleScale.h"

#include "host/scene/RectTransform.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/WaitUntil.h"
#include "host/ui/GridLayoutGroup.h"

namespace resident {
namespace {
float WidthOf(const host::SceneObject* cell) {
    const host::RectTransform* rt = cell ? cell->rectTransform() : nullptr;
    return rt ? rt->rect().width : 0;
}
}  // namespace

void FormatParticleScale::Start() {
    if (_rectTransform) FormatScale();
}

// A null cell is stored and nothing is started, so a later call with a real cell can still format.
void FormatParticleScale::FormatScale(host::SceneObject* rectTransform) {
    _rectTransform = rectTransform;
    if (!rectTransform) return;
    const host::Transform* parent = transform().parent();
    const host::Transform* grandparent = parent ? parent->parent() : nullptr;
    const auto* grid = grandparent ? grandparent->sceneObject().GetComponent<host::GridLayoutGroup>() : nullptr;
    _curWidth = grid ? grid->cellSize.x : WidthOf(rectTransform);
    FormatScale();
}

void FormatParticleScale::FormatScale() {
    if (_formated) return;
    // Set before the task runs, so a second call during the wait cannot multiply the scale twice.
    _formated = true;
    RunFormat().Forget();
}

host::Task<void> FormatParticleScale::RunFormat() {
    const host::Ref<FormatParticleScale> self(this);
    const host::Ref<host::SceneObject> go(&sceneObject());
    // Both waits also end when the object is gone, and the second when the cell is, so the task
    // does not wait on something that no longer exists.
    const host::Ref<host::SceneObject> cell = _rectTransform;
    // Named waits: GCC 12 mishandles the lifetime of a temporary awaited in a coroutine.
    host::WaitUntil active([go] { return !go || go->activeInHierarchy(); });
    co_await active;
    if (!go) co_return;
    host::WaitUntil laidOut([go, cell] { return !go || !cell || WidthOf(cell.get()) > 0; });
    co_await laidOut;
    FormatParticleScale* me = self.get();
    if (!go || !me) co_return;
    // A width taken before the cell was laid out would shrink the effect to nothing.
    if (me->_curWidth <= 0) me->_curWidth = WidthOf(cell.get());
    if (me->_curWidth <= 0) co_return;
    // A cell 90 wide with DefaultScale 180 halves the authored scale.
    go->transform().setLocalScale(go->transform().localScale() * (me->_curWidth / me->DefaultScale));
}

}  // namespace resident
