#pragma once
// Every clip of the game as a recipe: background music loops and the effects
// (clicks, pops, merges, knocks, ice, chains, explosions, fanfares, stars, combo
// banners, coins), keyed by sound id.
#include <string>
#include <vector>

#include "tools/synth/Dsp.h"

namespace tt::synth {

constexpr int kRate = 22050;  // mono 22.05 kHz keeps the whole set small

// The mix: every effect is brought to one loudness (see Loudness in Dsp.h), give or
// take its clip's trim, and the music sits well under them.
constexpr float kEffectLoudnessDb = -13.f, kMusicLoudnessDb = -24.f;
constexpr float kPeakCeiling = 0.89f;  // -1 dBFS

struct ClipInfo {
  int id;
  const char* what;  // what the game plays it for
  bool music;        // a seamless loop
  float trimDb = 0;  // against the effects' loudness: sounds heard all the time sit lower
};

// Every id the game plays, in ascending order.
const std::vector<ClipInfo>& Clips();
const ClipInfo* FindClip(int id);

// The finished clip (at its loudness, declicked) for `id`; ids without a recipe of
// their own get a soft neutral blip so a table row never points at nothing.
Buffer Render(int id);

}  // namespace tt::synth
