#pragma once
// 16-bit PCM WAV images.
#include <string>

#include "tools/synth/Dsp.h"

namespace tt::synth {

// Samples in [-1, 1] (clamped) to a mono 16-bit RIFF WAVE file image.
std::string EncodeWav16(const Buffer& samples, int rate);

}  // namespace tt::synth
