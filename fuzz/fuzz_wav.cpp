// Random bytes as a WAV clip: refused with a reason or decoded within the file.
#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string error;
  if (auto clip = tt::AudioClip::FromWav(std::string(fuzz::Text(data, size)), "fuzz", error)) clip->length();
  return 0;
}
