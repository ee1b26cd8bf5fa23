#pragma once

#include "host/scene/Component.h"
#include "host/tasks/Task.h"

namespace resident {

// Fits an effect inside a UI cell to the cell's width: once the effect is
// active and the cell laid out, the effect's scale is multiplied by the cell
// width over DefaultScale (the width it was authored for). Only once.
class FormatParticleScale final : public host::Component {
public:
    float DefaultScale = 180;
    host::Ref<host::SceneObject> _rectTransform;  // the cell, by its rectangle's object
    float _curWidth = 0;
    bool _formated = false;

    void FormatScale(host::SceneObject* rectTransform);
    void FormatScale();

protected:
    void Start() override;

private:
    host::Task<void> RunFormat();
};

}  // namespace resident
