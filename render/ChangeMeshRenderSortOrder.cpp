/*
 * Finds the mesh renderer on first use and keeps it, so later order changes skip the lookup; an
 * object without one is left alone.
 */
#include "render/ChangeMeshRenderSortOrder.h"

#include "host/graphics/MeshRenderer.h"
#include "host/scene/SceneObject.h"

namespace resident {

void GameHost::ChangeMeshRenderSortOrder::ChangeSortingOrder(std::int32_t sortingOrder) {
    if (!_meshRenderer) _meshRenderer = GetComponent<host::MeshRenderer>();
    if (host::MeshRenderer* renderer = _meshRenderer.get()) renderer->sortingOrder = sortingOrder;
}

}  // namespace resident
