/*
 * Builds a WAV image in memory, a 44-byte header and then the samples, with Put16 and Put32 fixing
 * little-endian order on any host.
 */
#include "tools/synth/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tt::synth {

namespace {
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::string EncodeWav16(const Buffer& samples, int rate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string s;
  s.reserve(44 + dataBytes);
  s += "RIFF";
  // Counts what follows this field: the 44-byte header less its first 8, plus the data.
  Put32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);  // PCM
  Put16(s, 1);  // mono
  Put32(s, static_cast<uint32_t>(rate));
  Put32(s, static_cast<uint32_t>(rate) * 2);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, dataBytes);
  for (float x : samples) {
    // Clamping first keeps the value within int16_t: 1.5 gives 32767, -1 gives -32767.
    long v = std::lround(std::clamp(x, -1.f, 1.f) * 32767.f);
    Put16(s, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return s;
}

}  // namespace tt::synth
