#pragma once

#include "host/object/Object.h"

namespace resident::host {

// A GPU texture an engine object can refer to: atlases, sprites, render targets.
class Texture : public Object {
public:
    using Object::Object;
    ~Texture() override;

    int width() const { return width_; }
    int height() const { return height_; }
    // GL texture name; 0 when no GPU is available.
    unsigned handle() const { return handle_; }

protected:
    void Teardown() override { Release(); }
    void Release();

    int width_ = 0;
    int height_ = 0;
    unsigned handle_ = 0;
};

}  // namespace resident::host
