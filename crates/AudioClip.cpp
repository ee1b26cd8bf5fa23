/*
 * Decodes WAV or Ogg bytes into clips and, from static initialisation on, answers the audio host
 * when it needs a clip named by asset path. The resolver loads the asset through Crates, takes its
 * shared buffer and ties the handle to the asking scene object.
 */
#include "crates/AudioClip.h"

#include "crates/AssetHandle.h"
#include "crates/AssetTypes.h"
#include "crates/Crates.h"
#include "host/audio/AudioClipSource.h"
#include "host/audio/AudioDecoder.h"
#include "host/scene/SceneObject.h"

namespace resident::crates {

namespace {

// Audio items name their clips by asset path; the package loads them and ties
// them to the object that registered the items.
host::AudioBufferPtr ResolveClip(const std::string& path, host::SceneObject& holder) {
    if (!Crates::Contains(path)) return nullptr;
    AssetHandlePtr handle = Crates::LoadAsset(path, AssetTypes::Audio());
    if (!handle) return nullptr;
    host::AudioBufferPtr buffer;
    // An asset of another type leaves the buffer null; the handle is released either way.
    if (auto* clip = handle->GetAsset<AudioClip>()) {
        buffer = clip->buffer();
        // This comes before the Release below, so the holder's claim is in place when the local
        // reference goes.
        handle->Require(&holder);
    }
    handle->Release();
    return buffer;
}

const bool kResolverInstalled = [] {
    host::AudioClipSource::SetResolver(&ResolveClip);
    return true;
}();

}  // namespace

std::unique_ptr<AudioClip> AudioClip::Decode(std::string name, host::crypto::ByteSpan bytes) {
    auto buffer = host::AudioDecoder::Decode(bytes, name);
    return std::make_unique<AudioClip>(std::move(name), std::move(buffer));
}

std::unique_ptr<AudioClip> AudioClip::FromWav(std::string name, host::crypto::ByteSpan wav) {
    auto buffer = host::AudioDecoder::DecodeWav(wav, name);
    return std::make_unique<AudioClip>(std::move(name), std::move(buffer));
}

std::unique_ptr<AudioClip> AudioClip::FromOgg(std::string name, host::crypto::ByteSpan ogg) {
    auto buffer = host::AudioDecoder::DecodeOgg(ogg, name);
    return std::make_unique<AudioClip>(std::move(name), std::move(buffer));
}

}  // namespace resident::crates
