#include "host/animation/Animation.h"

#include <cmath>

#include "host/scene/Transform.h"
#include "host/time/Time.h"

namespace resident::host {
namespace {
// Where in the clip `elapsed` seconds of playing fall.
float ClipTime(const AnimationClip& clip, float elapsed) {
    const float length = clip.length();
    switch (clip.wrapMode()) {
        case WrapMode::Loop:
            return std::fmod(elapsed, length);
        case WrapMode::PingPong: {
            const float t = std::fmod(elapsed, 2 * length);
            return t <= length ? t : 2 * length - t;
        }
        case WrapMode::Once:
        case WrapMode::ClampForever:
            break;
    }
    return std::min(elapsed, length);
}
}  // namespace

AnimationClip* Animation::GetClip(std::string_view name) const {
    for (const auto& c : clips)
        if (c && c->name() == name) return c.get();
    if (clip && clip->name() == name) return clip.get();
    return nullptr;
}

void Animation::AddClip(AnimationClip* added) {
    if (added) clips.emplace_back(added);
}

bool Animation::Play() {
    if (!clip) return false;
    playing_ = clip.get();
    time_ = 0;
    clip->SampleAnimation(transform(), 0);
    return true;
}

bool Animation::Play(std::string_view name) {
    AnimationClip* found = GetClip(name);
    if (!found) return false;
    playing_ = found;
    time_ = 0;
    found->SampleAnimation(transform(), 0);
    return true;
}

void Animation::Stop() {
    playing_.reset();
    time_ = 0;
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationClip* c = playing_.get();
    return c && c->name() == name;
}

void Animation::OnEnable() {
    if (playAutomatically) Play();
}

void Animation::Update() {
    AnimationClip* c = playing_.get();
    if (!c) return;
    time_ += Time::deltaTime();
    c->SampleAnimation(transform(), ClipTime(*c, time_));
    if (c->wrapMode() == WrapMode::Once && time_ >= c->length()) Stop();
}

}  // namespace resident::host
