#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/crypto/Bytes.h"

namespace resident::host::test {

// Sounds to play and ways to listen to what came out: sine tones, WAV and
// Ogg Vorbis files made from them, the disk driver's raw output read back,
// and the level of a tone inside a window of it.
struct Samples {
    int frequency = 48000;
    int channels = 1;
    std::vector<float> data;  // interleaved
};

Samples Tone(double hertz, double seconds, int frequency = 48000, int channels = 1, float amplitude = 0.5f);
crypto::ByteVector WavBytes(const Samples& samples, int bits = 16);
crypto::ByteVector OggBytes(const Samples& samples);
void WriteFile(const std::filesystem::path& path, crypto::ByteSpan bytes);

// The disk driver's file: interleaved 32-bit float stereo.
Samples ReadStereo(const std::filesystem::path& path, int frequency = 48000);
// Root mean square of both channels between two times (seconds).
double Rms(const Samples& stereo, double from, double to);
// Amplitude of the `hertz` component in the left channel between two times.
double ToneLevel(const Samples& stereo, double hertz, double from, double to);

}  // namespace resident::host::test
