#include "host/graphics/CameraRenderer.h"

namespace resident::host {

void CameraRenderer::EnqueuePass(RenderPass* pass) {
    if (pass) passes_.push_back(pass);
}

void CameraRenderer::Sort() {
    // Insertion sort: stable like std::stable_sort, but without its scratch
    // buffer, so rendering a camera allocates nothing.
    for (std::size_t i = 1; i < passes_.size(); ++i) {
        RenderPass* pass = passes_[i];
        std::size_t j = i;
        for (; j > 0 && pass->renderPassEvent < passes_[j - 1]->renderPassEvent; --j) passes_[j] = passes_[j - 1];
        passes_[j] = pass;
    }
}

}  // namespace resident::host
