#pragma once

#include "host/ui/CanvasScaler.h"
#include "render/ScreenAdjuster.h"

namespace resident {

// Makes the canvas scaler match height on screens relatively wider than the
// reference and width on narrower ones. In the editor it applies every frame.
class AdjustScreen final : public ScreenAdjuster {
public:
    host::CanvasScaler* Scaler() const { return _scaler.get(); }
    void Apply() override;

protected:
    void Awake() override;
    void Update() override;

private:
    host::Ref<host::CanvasScaler> _scaler;
};

}  // namespace resident
