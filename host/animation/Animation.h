#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/animation/AnimationClip.h"
#include "host/object/AssetReference.h"
#include "host/scene/Component.h"

namespace resident::host {

// Plays clips by name on its object and the objects below it, advancing with
// game time in the update phase. A clip that does not loop stops at its end
// with its last values applied (ClampForever keeps playing its last values).
class Animation final : public Component {
public:
    // Clips playable by name (the clip's own name).
    std::vector<AssetRef<AnimationClip>> clips;
    // Played by Play() and, when playAutomatically is set, when the component is enabled.
    AssetRef<AnimationClip> clip;
    bool playAutomatically = true;

    bool Play();
    // False (and nothing changes) when no clip of that name is known.
    bool Play(std::string_view name);
    void Stop();
    bool isPlaying() const { return playing_.get() != nullptr; }
    bool IsPlaying(std::string_view name) const;
    AnimationClip* GetClip(std::string_view name) const;
    // Adds a clip the caller keeps loaded.
    void AddClip(AnimationClip* clip);
    // Seconds into the clip that plays.
    float time() const { return time_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    Ref<AnimationClip> playing_;
    float time_ = 0;
};

}  // namespace resident::host
