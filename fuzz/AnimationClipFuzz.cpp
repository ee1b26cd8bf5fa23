// Animation clips come with content from the server. Arbitrary text must be
// refused with invalid data, or give a clip of positive length whose keys lie
// in order inside it and whose curves read every time.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "host/Errors.h"
#include "host/animation/AnimationClip.h"
#include "support/FuzzCheck.h"

using resident::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    std::unique_ptr<host::AnimationClip> clip;
    try {
        clip = host::AnimationClip::Parse(fuzz::Text(data, size), "fuzz");
    } catch (const host::InvalidDataError&) {
        return 0;
    }
    Check(clip->length() > 0);
    for (const auto& binding : clip->bindings()) {
        Check(!host::AnimationClip::PropertyName(binding.property).empty());
        float last = 0;
        for (const auto& key : binding.curve.keys) {
            Check(key.time >= last && key.time <= clip->length());
            last = key.time;
        }
        for (float t : {-1.0f, 0.0f, clip->length() / 2, clip->length(), clip->length() * 2})
            (void)binding.curve.Evaluate(t);
    }
    return 0;
}
