/*
 * Loads an item's clips into buffers_ once, then picks from them with a small seeded generator
 * that, given several clips, does not return the same index twice in a row.
 */
#include "host/audio/AudioItem.h"

#include "host/audio/AudioClipSource.h"
#include "host/audio/AudioController.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"

namespace resident::host {

void AudioItem::ResolveClips(SceneObject& holder) {
    if (!buffers_.empty()) return;
    for (const auto& path : clips) {
        if (auto buffer = AudioClipSource::Resolve(path, holder))
            buffers_.push_back(std::move(buffer));
        else
            Log::Warning("[Audio] " + Identifier() + ": clip \"" + path + "\" cannot be loaded");
    }
}

bool AudioItem::BelongsTo(const AudioController* controller) const {
    return controller_.Is(controller);
}

AudioBufferPtr AudioItem::PickClip() {
    if (buffers_.empty()) return nullptr;
    if (buffers_.size() == 1) return buffers_.front();
    // A small generator of its own keeps the choice the same from run to run.
    seed_ = seed_ * 1664525u + 1013904223u;
    std::size_t pick = 0;
    if (last_ == SIZE_MAX) {
        pick = (seed_ >> 8) % buffers_.size();
    } else {
        // Draws from one slot fewer and steps over the last index: with three clips and last_ at
        // 1, a draw of 0 stays 0 and a draw of 1 becomes 2.
        pick = (seed_ >> 8) % (buffers_.size() - 1);
        if (pick >= last_) ++pick;
    }
    last_ = pick;
    return buffers_[pick];
}

}  // namespace resident::host
