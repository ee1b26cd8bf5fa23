#pragma once

#include <cstdint>

#include "core/GameHost.h"
#include "host/scene/Component.h"

namespace resident {

namespace host {
class MeshRenderer;
}

// Sets the sorting order of the mesh renderer on its object, at creation and on request.
class GameHost::ChangeMeshRenderSortOrder final : public host::Component {
public:
    std::int32_t SortingOrder = 0;

    void ChangeSortingOrder(std::int32_t sortingOrder);

protected:
    void Awake() override { ChangeSortingOrder(SortingOrder); }

private:
    host::Ref<host::MeshRenderer> _meshRenderer;
};

// A component type content refers to that does nothing.
class GameHost::NewBehaviourScript final : public host::Component {};

}  // namespace resident
