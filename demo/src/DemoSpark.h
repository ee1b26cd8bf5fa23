#pragma once

#include "host/graphics/SpriteRenderer.h"
#include "host/object/Object.h"
#include "host/scene/Component.h"

namespace demo {

// The hit effect's flash: grows and fades over its short life. The pool
// reactivates the same objects again and again, so each activation starts it over.
class DemoSpark final : public resident::host::Component {
public:
    static void RegisterType();

    float Life = 0.3f;
    float StartScale = 0.6f;
    float EndScale = 1.6f;
    resident::host::Ref<resident::host::SpriteRenderer> Sprite;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Pose();

    float age_ = 0;
};

}  // namespace demo
