#pragma once

#include <vector>

#include "host/graphics/RenderPass.h"

namespace resident::host {

// The per-camera renderer features enqueue their passes on. Passes run at
// their event; passes of one event keep the order they were enqueued in.
class CameraRenderer {
public:
    void EnqueuePass(RenderPass* pass);
    const std::vector<RenderPass*>& passes() const { return passes_; }
    void Clear() { passes_.clear(); }
    // Orders the queue by event, stably.
    void Sort();

private:
    std::vector<RenderPass*> passes_;
};

}  // namespace resident::host
