#include "tools/synth/Recipes.h"

#include <algorithm>
#include <cmath>

namespace tt::synth {

namespace {

const Synth S(kRate);

Adsr Env(float attack, float decay, float sustain = 0.f, float hold = 0.f, float release = 0.02f) {
  return {attack, decay, sustain, hold, release};
}

// A plucked or mallet note: quick attack, exponential-ish fall.
Buffer Pluck(float freq, float seconds, Wave w = Wave::Triangle, float gain = 1.f) {
  return S.Tone(w, freq, freq, Env(0.004f, seconds, 0.f, 0.f, 0.03f), gain);
}

// A small bright bell (stars, chimes, coins).
Buffer Bell(float freq, float seconds, float gain = 1.f) {
  Buffer b = S.Partials(freq, {1.f, 2.f, 3.01f, 4.2f, 5.43f}, {1.f, 0.5f, 0.3f, 0.18f, 0.1f}, seconds * 0.45f, seconds);
  Gain(b, gain);
  return b;
}

// Struck wood: a band of noise plus two low modes.
Buffer Knock(uint64_t seed, float freq, float seconds = 0.18f) {
  Buffer n = S.NoiseBurst(seed, Env(0.001f, seconds * 0.4f, 0.f, 0.f, 0.01f));
  BandPass(n, kRate, freq * 2.2f, 4.f);
  Buffer m = S.Partials(freq, {1.f, 2.76f, 5.4f}, {1.f, 0.45f, 0.2f}, seconds * 0.35f, seconds);
  MixAt(m, n, kRate, 0, 2.5f);
  return m;
}

// A membrane hit: a sine whose pitch falls fast.
Buffer Thump(float from, float to, float seconds, float gain = 1.f) {
  return S.Tone(Wave::Sine, from, to, Env(0.002f, seconds, 0.f, 0.f, 0.02f), gain);
}

// An explosion: low-passed noise whose brightness dies away, over a boom.
Buffer Boom(uint64_t seed, float seconds, float boomHz) {
  Buffer n = S.NoiseBurst(seed, Env(0.003f, seconds, 0.f, 0.f, 0.05f));
  // Brightness falls with time: a one-pole low pass whose cutoff closes.
  Buffer out(n.size());
  float y = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    float t = static_cast<float>(i) / n.size();
    float cutoff = 3500.f * std::pow(0.06f, t) + 120.f;
    float a = 1.f - std::exp(-6.2831853f * cutoff / kRate);
    y += a * (n[i] - y);
    out[i] = y;
  }
  Gain(out, 2.2f);
  MixAt(out, Thump(boomHz * 1.6f, boomHz * 0.5f, seconds * 0.7f), kRate, 0, 0.9f);
  return out;
}

// Glass and ice: a cluster of high, quickly decaying pings.
Buffer Pings(uint64_t seed, int count, float lo, float hi, float spread, float seconds) {
  Noise r(seed);
  Buffer out;
  for (int i = 0; i < count; ++i) {
    float f = r.Range(lo, hi);
    float at = spread * (r.Next() * 0.5f + 0.5f) * (static_cast<float>(i) / count);
    MixAt(out, S.Partials(f, {1.f, 2.32f, 4.25f}, {1.f, 0.4f, 0.2f}, seconds * 0.3f, seconds), kRate, at,
          r.Range(0.4f, 1.f));
  }
  return out;
}

// Notes one after the other (fanfares, chimes, jingles); `notes` are MIDI numbers.
Buffer Arp(const std::vector<float>& notes, float step, float noteSeconds, Wave w, float bellMix = 0.f) {
  Buffer out;
  for (size_t i = 0; i < notes.size(); ++i) {
    float f = Midi(notes[i]);
    Buffer n = Pluck(f, noteSeconds, w, 0.8f);
    if (bellMix > 0) MixAt(n, Bell(f * 2.f, noteSeconds), kRate, 0, bellMix);
    MixAt(out, n, kRate, step * i);
  }
  return out;
}

// A brass-like chord note: saw under a closing low pass.
Buffer Brass(float freq, float seconds, float gain = 1.f) {
  Buffer b = S.Tone(Wave::Saw, freq, freq, Env(0.03f, 0.15f, 0.7f, seconds, 0.12f), gain);
  MixAt(b, S.Tone(Wave::Saw, freq * 1.004f, freq * 1.004f, Env(0.03f, 0.15f, 0.7f, seconds, 0.12f), gain), kRate, 0);
  LowPass(b, kRate, std::min(2600.f, freq * 5.f));
  return b;
}

Buffer Coins(uint64_t seed, int count, float spacing) {
  Noise r(seed);
  Buffer out;
  for (int i = 0; i < count; ++i) {
    float f = r.Range(1900.f, 2600.f);
    Buffer c = S.Partials(f, {1.f, 1.49f, 2.61f, 3.9f}, {1.f, 0.7f, 0.4f, 0.2f}, 0.09f, 0.35f);
    MixAt(out, c, kRate, spacing * i + r.Range(0.f, spacing * 0.3f), r.Range(0.6f, 1.f));
  }
  return out;
}

Buffer Whoosh(uint64_t seed, float seconds, float fromHz, float toHz, float gain = 1.f) {
  Buffer n = S.NoiseBurst(seed, Env(seconds * 0.45f, seconds * 0.55f, 0.f, 0.f, 0.02f), gain);
  BandPass(n, kRate, fromHz, 2.f, toHz);
  return n;
}

// ---- music ---------------------------------------------------------------

struct Song {
  float bpm;
  int bars;
  std::vector<std::vector<float>> chords;  // one per bar, MIDI notes (root first)
  std::vector<float> melody;               // one MIDI note per eighth, 0 = rest
  Wave lead;
  uint64_t seed;
};

Buffer RenderSong(const Song& song) {
  const float beat = 60.f / song.bpm;
  const float bar = 4 * beat;
  Buffer loop(S.Samples(bar * song.bars), 0.f);
  auto at = [&](float seconds) { return static_cast<size_t>(seconds * kRate + 0.5f); };
  for (int b = 0; b < song.bars; ++b) {
    const auto& chord = song.chords[b % song.chords.size()];
    float t0 = b * bar;
    // Pad: soft triangles held over the bar, low passed.
    for (size_t k = 1; k < chord.size(); ++k) {
      Buffer pad = S.Tone(Wave::Triangle, Midi(chord[k]), Midi(chord[k]), Env(0.25f, 0.4f, 0.6f, bar - 0.6f, 0.5f), 0.12f);
      LowPass(pad, kRate, 1800.f);
      MixWrapped(loop, pad, at(t0));
    }
    // Bass: root on beats 1 and 3, fifth on the "and" of 4.
    float root = chord[0] - 12;
    MixWrapped(loop, S.Tone(Wave::Sine, Midi(root), Midi(root), Env(0.005f, beat * 1.2f, 0.3f, 0.f, 0.1f), 0.45f), at(t0));
    MixWrapped(loop, S.Tone(Wave::Sine, Midi(root), Midi(root), Env(0.005f, beat * 1.2f, 0.3f, 0.f, 0.1f), 0.4f),
               at(t0 + 2 * beat));
    MixWrapped(loop, S.Tone(Wave::Sine, Midi(root + 7), Midi(root + 7), Env(0.005f, beat * 0.4f, 0.f, 0.f, 0.05f), 0.3f),
               at(t0 + 3.5f * beat));
    // Arpeggio: chord tones an octave up on sixteenths, quietly.
    for (int s = 0; s < 16; ++s) {
      float n = chord[1 + (s % (chord.size() - 1))] + 12;
      float g = (s % 4 == 0) ? 0.13f : 0.08f;
      MixWrapped(loop, Pluck(Midi(n), beat * 0.35f, Wave::Sine, g), at(t0 + s * beat / 4));
    }
    // Light percussion: a soft kick on 1 and 3, a brushed tick on the off-beats.
    for (int q = 0; q < 4; ++q) {
      if (q % 2 == 0) MixWrapped(loop, Thump(120.f, 50.f, 0.16f, 0.35f), at(t0 + q * beat));
      Buffer tick = S.NoiseBurst(song.seed + b * 8 + q, Env(0.001f, 0.04f), 0.09f);
      HighPass(tick, kRate, 6000.f);
      MixWrapped(loop, tick, at(t0 + (q + 0.5f) * beat));
    }
  }
  // Lead melody, eighth notes over the whole loop.
  for (size_t i = 0; i < song.melody.size(); ++i) {
    if (song.melody[i] <= 0) continue;
    float f = Midi(song.melody[i]);
    Buffer n = S.Tone(song.lead, f, f, Env(0.008f, beat * 0.5f, 0.35f, beat * 0.2f, 0.15f), 0.22f);
    LowPass(n, kRate, 3200.f);
    MixAt(n, Bell(f * 2.f, beat * 0.8f), kRate, 0, 0.05f);
    MixWrapped(loop, n, at(i * beat / 2));
  }
  // A dotted-eighth echo that wraps, so the loop point has the same tail.
  WrappedEcho(loop, at(beat * 0.75f), 0.28f, 3);
  return loop;
}

Buffer Music1() {
  // C major, 120 BPM, 8 bars (16 s): C G Am F | C G F G.
  Song s{120.f, 8,
         {{60, 64, 67, 72}, {55, 62, 67, 71}, {57, 64, 69, 72}, {53, 65, 69, 72},
          {60, 64, 67, 72}, {55, 62, 67, 71}, {53, 65, 69, 72}, {55, 62, 67, 71}},
         {76, 0, 79, 76, 74, 72, 74, 0,   74, 0, 79, 74, 71, 67, 71, 0,
          72, 0, 76, 72, 69, 72, 76, 79,  77, 76, 74, 72, 69, 0, 72, 0,
          76, 0, 79, 76, 74, 72, 74, 0,   74, 0, 79, 81, 79, 77, 74, 0,
          72, 74, 77, 76, 74, 72, 69, 72, 71, 0, 74, 0, 79, 0, 0, 0},
         Wave::Triangle, 11};
  return RenderSong(s);
}

Buffer Music2() {
  // F major, 100 BPM, 6 bars (14.4 s): Dm Bb F C | Bb C.
  Song s{100.f, 6,
         {{62, 65, 69, 74}, {58, 62, 65, 70}, {53, 65, 69, 72}, {60, 64, 67, 72}, {58, 62, 65, 70}, {60, 64, 67, 72}},
         {74, 0, 72, 74, 77, 0, 74, 72,  70, 0, 69, 70, 74, 0, 72, 0,
          69, 0, 72, 77, 76, 74, 72, 0,  72, 0, 76, 79, 77, 76, 74, 72,
          70, 72, 74, 77, 74, 0, 72, 70, 72, 0, 67, 0, 72, 0, 0, 0},
         Wave::Sine, 29};
  return RenderSong(s);
}

// ---- effects --------------------------------------------------------------

Buffer Effect(int id) {
  switch (id) {
    case 30003: case 30004: case 30005: {  // ball dropped: a soft release and a low thud
      int k = id - 30003;
      Buffer b = Whoosh(id, 0.12f, 900.f + 150 * k, 2200.f + 200 * k, 0.35f);
      MixAt(b, Thump(210.f + 20 * k, 95.f, 0.14f, 0.9f), kRate, 0.02f);
      return b;
    }
    case 30006: case 30007: case 30008: {  // merge: a bubbly pop rising in pitch
      int k = id - 30006;
      float f = Midi(72 + 3 * k);
      Buffer b = S.Tone(Wave::Sine, f, f * 2.f, Env(0.003f, 0.12f, 0.f, 0.f, 0.03f), 0.9f);
      MixAt(b, S.Tone(Wave::Triangle, f * 1.5f, f * 3.f, Env(0.003f, 0.1f, 0.f, 0.f, 0.02f), 0.3f), kRate, 0);
      MixAt(b, Bell(f * 2.f, 0.35f, 0.35f), kRate, 0.07f);
      return b;
    }
    case 30011:  // next ball created: a small blip up
      return S.Tone(Wave::Sine, 520.f, 880.f, Env(0.004f, 0.08f, 0.f, 0.f, 0.02f), 0.7f);
    case 30013: case 30014: case 30015: case 30016: case 30017: {  // ball hits ball: a plastic clack
      int k = id - 30013;
      Buffer b = S.Partials(1300.f + 170 * k, {1.f, 1.7f, 2.9f}, {1.f, 0.5f, 0.25f}, 0.025f, 0.09f);
      Buffer n = S.NoiseBurst(id, Env(0.0005f, 0.012f, 0.f, 0.f, 0.005f), 0.6f);
      HighPass(n, kRate, 2500.f);
      MixAt(b, n, kRate, 0);
      return b;
    }
    case 30018:  // bomb obstacle explodes
      return Boom(id, 0.9f, 70.f);
    case 30020: case 30021: case 30022: case 30023: case 30024: {  // leftover step turns special: sparkle up
      int k = id - 30020;
      Buffer b = Arp({79.f + 2 * k, 84.f + 2 * k, 88.f + 2 * k}, 0.05f, 0.25f, Wave::Sine, 0.5f);
      MixAt(b, Whoosh(id, 0.2f, 2000.f, 6000.f, 0.15f), kRate, 0);
      return b;
    }
    case 30025: {  // drum prop: a quick three-stroke roll
      Buffer b;
      for (int i = 0; i < 3; ++i) {
        Buffer hit = Thump(180.f, 70.f, 0.22f, 0.9f);
        Buffer skin = S.NoiseBurst(id + i, Env(0.001f, 0.05f), 0.3f);
        BandPass(skin, kRate, 1200.f, 1.5f);
        MixAt(hit, skin, kRate, 0);
        MixAt(b, hit, kRate, 0.11f * i, i == 2 ? 1.f : 0.7f);
      }
      return b;
    }
    case 30026: {  // gloves prop: a swing and a punch
      Buffer b = Whoosh(id, 0.16f, 600.f, 2400.f, 0.5f);
      MixAt(b, Thump(150.f, 60.f, 0.18f, 1.f), kRate, 0.14f);
      Buffer slap = S.NoiseBurst(id + 1, Env(0.001f, 0.03f), 0.5f);
      LowPass(slap, kRate, 3000.f);
      MixAt(b, slap, kRate, 0.14f);
      return b;
    }
    case 30027: {  // hammer prop: a metal clang on a thud
      Buffer b = S.Partials(523.f, {1.f, 2.41f, 3.86f, 5.3f, 6.9f}, {1.f, 0.6f, 0.4f, 0.25f, 0.15f}, 0.18f, 0.6f);
      MixAt(b, Thump(160.f, 60.f, 0.2f, 1.2f), kRate, 0);
      return b;
    }
    case 30028: {  // magic wand: a shimmering upward sweep of chimes
      Buffer b = Arp({72, 76, 79, 83, 84, 88, 91, 96}, 0.045f, 0.35f, Wave::Sine, 0.6f);
      MixAt(b, Whoosh(id, 0.5f, 3000.f, 8000.f, 0.12f), kRate, 0);
      return b;
    }
    case 30029: case 30030: case 30031:  // wooden case hit
      return Knock(id, 190.f + 35.f * (id - 30029));
    case 30032: {  // button click
      Buffer b = S.Partials(1800.f, {1.f, 2.1f}, {1.f, 0.4f}, 0.012f, 0.045f);
      MixAt(b, S.Tone(Wave::Sine, 900.f, 700.f, Env(0.001f, 0.03f), 0.5f), kRate, 0);
      return b;
    }
    case 30033:  // play button, go to town: a bright two-note up
      return Arp({72, 79, 84}, 0.07f, 0.3f, Wave::Triangle, 0.4f);
    case 30034:  // purchase panel closes after buying: coins
      return Coins(id, 5, 0.06f);
    case 30035: {  // piggy-bank buy: coins into the bank and a low bonk
      Buffer b = Coins(id, 4, 0.07f);
      MixAt(b, Knock(id, 260.f, 0.2f), kRate, 0.3f, 0.7f);
      return b;
    }
    case 30036: {  // blocker cannon recovers: a mechanical rising whirr
      Buffer b = S.Tone(Wave::Square, 90.f, 260.f, Env(0.03f, 0.35f, 0.f, 0.f, 0.05f), 0.3f);
      LowPass(b, kRate, 900.f);
      MixAt(b, Knock(id, 420.f, 0.1f), kRate, 0.38f, 0.8f);
      return b;
    }
    case 30037: {  // blocker cannon fires
      Buffer b = Thump(140.f, 45.f, 0.3f, 1.f);
      Buffer n = S.NoiseBurst(id, Env(0.002f, 0.2f), 0.8f);
      LowPass(n, kRate, 1800.f);
      MixAt(b, n, kRate, 0);
      return b;
    }
    case 30038: {  // iron chain destroyed: links rattling apart
      Noise r(id);
      Buffer b;
      for (int i = 0; i < 9; ++i)
        MixAt(b, S.Partials(r.Range(1400.f, 3200.f), {1.f, 2.63f, 4.1f}, {1.f, 0.5f, 0.3f}, 0.03f, 0.12f), kRate,
              0.035f * i + r.Range(0.f, 0.02f), r.Range(0.5f, 1.f));
      return b;
    }
    case 30039: {  // star chest opens: a magical rising shimmer
      Buffer b = Arp({67, 71, 74, 79, 83}, 0.06f, 0.5f, Wave::Sine, 0.6f);
      MixAt(b, Whoosh(id, 0.45f, 1500.f, 7000.f, 0.15f), kRate, 0);
      return b;
    }
    case 30040: {  // reward taken
      Buffer b = Coins(id, 3, 0.05f);
      MixAt(b, Bell(Midi(88), 0.5f, 0.6f), kRate, 0.05f);
      return b;
    }
    case 30041:  // reward item lands
      return Bell(Midi(84), 0.45f);
    case 30050: {  // wallpaper leaves: a paper rip
      Buffer n = S.NoiseBurst(id, Env(0.01f, 0.3f, 0.f, 0.f, 0.03f));
      Noise r(id + 1);
      for (size_t i = 0; i < n.size(); ++i) n[i] *= 0.4f + 0.6f * std::fabs(std::sin(i * 0.013f + r.Next() * 0.2f));
      BandPass(n, kRate, 2500.f, 1.2f, 1200.f);
      return n;
    }
    case 30051: case 30052: {  // wallpaper hit: a paper rustle
      Buffer n = S.NoiseBurst(id, Env(0.005f, 0.12f, 0.f, 0.f, 0.02f));
      BandPass(n, kRate, 3000.f + 600.f * (id - 30051), 1.5f);
      MixAt(n, Thump(200.f, 120.f, 0.08f, 0.4f), kRate, 0);
      return n;
    }
    case 30053:  // hole swallows a ball: a downward bloop
      return S.Tone(Wave::Sine, 700.f, 140.f, Env(0.005f, 0.3f, 0.f, 0.f, 0.04f), 0.9f);
    case 30054: case 30055: case 30056:  // ice collision: a glassy clink
      return S.Partials(2300.f + 280.f * (id - 30054), {1.f, 2.32f, 3.7f}, {1.f, 0.4f, 0.2f}, 0.05f, 0.22f);
    case 30057: case 30058: case 30059: {  // ice broken: a shatter
      Buffer b = Pings(id, 14, 1800.f, 5200.f, 0.18f, 0.3f);
      Buffer n = S.NoiseBurst(id + 7, Env(0.001f, 0.18f), 0.5f);
      HighPass(n, kRate, 3000.f);
      MixAt(b, n, kRate, 0);
      return b;
    }
    case 30066: {  // level complete banner: a fanfare
      Buffer b;
      const float notes[] = {60, 64, 67};
      for (int i = 0; i < 3; ++i) MixAt(b, Brass(Midi(notes[i] + 12), 0.06f, 0.5f), kRate, 0.12f * i);
      for (float n : {72.f, 76.f, 79.f, 84.f}) MixAt(b, Brass(Midi(n), 0.55f, 0.35f), kRate, 0.38f);
      MixAt(b, Bell(Midi(96), 0.8f, 0.25f), kRate, 0.38f);
      return b;
    }
    case 30067: {  // fail panel: a falling three-note sigh
      Buffer b;
      const float notes[] = {67, 63, 58};
      for (int i = 0; i < 3; ++i) MixAt(b, Brass(Midi(notes[i] - 12), i == 2 ? 0.5f : 0.15f, 0.5f), kRate, 0.25f * i);
      return b;
    }
    case 30068: {  // out of balls: "uh-oh"
      Buffer b = S.Tone(Wave::Triangle, Midi(76), Midi(75), Env(0.01f, 0.12f, 0.5f, 0.05f, 0.05f), 0.7f);
      MixAt(b, S.Tone(Wave::Triangle, Midi(71), Midi(69), Env(0.01f, 0.2f, 0.4f, 0.1f, 0.1f), 0.7f), kRate, 0.2f);
      LowPass(b, kRate, 2500.f);
      return b;
    }
    case 30069: {  // win panel star appears
      Buffer b = Bell(Midi(88), 0.7f);
      MixAt(b, Bell(Midi(95), 0.6f, 0.5f), kRate, 0.04f);
      return b;
    }
    case 30071: case 30072: case 30073: case 30074: {  // combo banners: longer and higher as combos grow
      int k = id - 30071;  // combo of 2, 3, 4, 5+
      std::vector<float> notes;
      const float scale[] = {72, 76, 79, 84, 88, 91, 96};
      for (int i = 0; i < 3 + k; ++i) notes.push_back(scale[i] + 2 * k);
      Buffer b = Arp(notes, 0.065f, 0.3f, Wave::Triangle, 0.5f);
      if (k >= 2) MixAt(b, Whoosh(id, 0.35f, 2000.f, 8000.f, 0.12f), kRate, 0);
      return b;
    }
    case 30075: case 30076: case 30077: {  // bucket hit: a hollow metal bonk
      float f = 330.f + 40.f * (id - 30075);
      Buffer b = S.Partials(f, {1.f, 1.59f, 2.14f, 2.9f}, {1.f, 0.6f, 0.4f, 0.2f}, 0.12f, 0.4f);
      MixAt(b, Thump(180.f, 90.f, 0.1f, 0.6f), kRate, 0);
      return b;
    }
    case 30078:  // town build panel opens: an airy swoosh up
      return Whoosh(id, 0.35f, 500.f, 3000.f, 0.8f);
    case 30080: {  // a building is placed: a thump and a sparkle
      Buffer b = Thump(120.f, 55.f, 0.25f, 1.f);
      MixAt(b, Knock(id, 240.f, 0.15f), kRate, 0, 0.6f);
      MixAt(b, Arp({84, 88, 91}, 0.05f, 0.3f, Wave::Sine, 0.5f), kRate, 0.12f, 0.6f);
      return b;
    }
    case 30086: {  // flowerpot breaks: a ceramic crack
      Buffer b = Pings(id, 8, 900.f, 2600.f, 0.12f, 0.3f);
      MixAt(b, Knock(id, 300.f, 0.2f), kRate, 0);
      return b;
    }
    case 30087: case 30088: case 30089: case 30090: {  // flowerpot hit, by the hit points left (1..4)
      float f = 520.f + 90.f * (30090 - id);  // the weaker it gets, the higher it rings
      Buffer b = S.Partials(f, {1.f, 2.2f, 3.6f}, {1.f, 0.4f, 0.2f}, 0.07f, 0.25f);
      MixAt(b, Knock(id, f * 0.5f, 0.12f), kRate, 0, 0.6f);
      return b;
    }
    case 30091:  // energy orb created: a soft rising swell
      return S.Tone(Wave::Sine, 330.f, 990.f, Env(0.05f, 0.25f, 0.f, 0.f, 0.05f), 0.6f);
    case 30092: {  // energy meter full: a power-up sweep
      Buffer b = S.Tone(Wave::Saw, 220.f, 880.f, Env(0.02f, 0.45f, 0.f, 0.f, 0.05f), 0.35f);
      LowPass(b, kRate, 2400.f);
      MixAt(b, Whoosh(id, 0.5f, 800.f, 5000.f, 0.25f), kRate, 0);
      return b;
    }
    case 30094: {  // energy meter full: a shimmering chord
      Buffer b;
      for (float n : {79.f, 83.f, 86.f, 91.f}) MixAt(b, Bell(Midi(n), 0.9f, 0.5f), kRate, 0);
      return b;
    }
    case 30096: {  // bottle ball: a cork pop and fizz
      Buffer b = S.Tone(Wave::Sine, 900.f, 350.f, Env(0.001f, 0.05f), 0.9f);
      Buffer fizz = S.NoiseBurst(id, Env(0.02f, 0.4f), 0.35f);
      HighPass(fizz, kRate, 4000.f);
      MixAt(b, fizz, kRate, 0.04f);
      return b;
    }
    case 30098: {  // gold ball: a coin ching
      Buffer b = Coins(id, 2, 0.06f);
      MixAt(b, Bell(Midi(93), 0.5f, 0.6f), kRate, 0);
      return b;
    }
    case 30099: {  // bomb ball set off: a fuse hiss ending in a pop
      Buffer hiss = S.NoiseBurst(id, Env(0.01f, 0.05f, 0.6f, 0.25f, 0.05f), 0.4f);
      HighPass(hiss, kRate, 3500.f);
      MixAt(hiss, Boom(id + 1, 0.45f, 90.f), kRate, 0.3f, 0.8f);
      return hiss;
    }
    case 30100: case 30101: case 30102:  // missile arrives: a sharper blast
      return Boom(id, 0.6f, 85.f + 10.f * (id - 30100));
    case 30103: case 30104: case 30105: {  // missile launched: a rising rocket whoosh
      Buffer b = Whoosh(id, 0.4f, 400.f + 80.f * (id - 30103), 3500.f, 0.9f);
      MixAt(b, S.Tone(Wave::Saw, 200.f, 600.f, Env(0.02f, 0.3f), 0.12f), kRate, 0);
      return b;
    }
    case 30106: {  // star ball: a sparkle burst
      Buffer b = Arp({88, 91, 96, 100}, 0.035f, 0.4f, Wave::Sine, 0.7f);
      MixAt(b, Pings(id, 6, 4000.f, 7000.f, 0.2f, 0.2f), kRate, 0.05f, 0.3f);
      return b;
    }
    case 30118: case 30119: case 30120:  // score bar star marks, one per star
      return Bell(Midi(84 + 4 * (id - 30118)), 0.6f);
    case 30121: {  // wall breaks: bricks tumbling
      Buffer b = Knock(id, 150.f, 0.25f);
      Noise r(id);
      for (int i = 1; i < 5; ++i) MixAt(b, Knock(id + i, r.Range(170.f, 260.f), 0.15f), kRate, 0.07f * i, 0.6f);
      return b;
    }
    case 30122: case 30123: case 30124:  // wall hit: a dull brick thud
      return Knock(id, 120.f + 25.f * (id - 30122), 0.2f);
    default:
      break;
  }
  if (id >= 30109 && id <= 30117) {  // rock hit, by its hit points (1..8): bigger rocks sound lower
    int hp = std::max(1, id - 30109);
    Buffer b = Knock(id, 420.f / std::sqrt(static_cast<float>(hp)), 0.2f);
    MixAt(b, Thump(160.f / std::sqrt(static_cast<float>(hp)) + 50.f, 45.f, 0.15f, 0.6f), kRate, 0);
    return b;
  }
  return S.Tone(Wave::Sine, 660.f, 660.f, Env(0.005f, 0.12f), 0.5f);
}

std::vector<ClipInfo> MakeClips() {
  std::vector<ClipInfo> c;
  auto range = [&](int from, int to, const char* what, bool music = false, float trimDb = 0) {
    for (int id = from; id <= to; ++id) c.push_back({id, what, music, trimDb});
  };
  range(30001, 30002, "background music", true);
  range(30003, 30005, "ball dropped", false, -2);
  range(30006, 30008, "balls merge");
  range(30011, 30011, "next ball created", false, -6);
  range(30013, 30017, "ball hits ball", false, -5);
  range(30018, 30018, "bomb obstacle explodes", false, 1);
  range(30020, 30024, "leftover step turns special");
  range(30025, 30025, "drum prop");
  range(30026, 30026, "gloves prop");
  range(30027, 30027, "hammer prop");
  range(30028, 30028, "magic wand prop");
  range(30029, 30031, "wooden case hit", false, -2);
  range(30032, 30032, "button click", false, -3);
  range(30033, 30033, "play button");
  range(30034, 30034, "purchase closes");
  range(30035, 30035, "piggy-bank buy");
  range(30036, 30036, "blocker cannon recovers");
  range(30037, 30037, "blocker cannon fires");
  range(30038, 30038, "iron chain destroyed");
  range(30039, 30041, "star chest open, take, item lands");
  range(30050, 30052, "wallpaper leaves, hit", false, -2);
  range(30053, 30053, "hole swallows a ball", false, -2);
  range(30054, 30056, "ice collision", false, -4);
  range(30057, 30059, "ice broken");
  range(30066, 30066, "level complete banner", false, 1);
  range(30067, 30067, "fail panel");
  range(30068, 30068, "out of balls");
  range(30069, 30069, "win panel star", false, 1);
  range(30071, 30074, "combo banner");
  range(30075, 30077, "bucket hit", false, -2);
  range(30078, 30078, "build panel opens");
  range(30080, 30080, "building placed");
  range(30086, 30090, "flowerpot hit by hit points left", false, -2);
  range(30091, 30092, "energy orb, meter full", false, -1);
  range(30094, 30094, "energy meter full chord");
  range(30096, 30096, "bottle ball");
  range(30098, 30099, "gold ball, bomb ball");
  range(30100, 30102, "missile arrives", false, 1);
  range(30103, 30105, "missile launched");
  range(30106, 30106, "star ball");
  range(30109, 30117, "rock hit by hit points", false, -2);
  range(30118, 30120, "score bar star mark", false, -2);
  range(30121, 30124, "wall breaks, hit", false, -2);
  return c;
}

}  // namespace

const std::vector<ClipInfo>& Clips() {
  static const std::vector<ClipInfo> clips = MakeClips();
  return clips;
}

const ClipInfo* FindClip(int id) {
  for (const auto& c : Clips())
    if (c.id == id) return &c;
  return nullptr;
}

Buffer Render(int id) {
  if (id == 30001 || id == 30002) {
    Buffer m = id == 30001 ? Music1() : Music2();
    NormalizeLoudness(m, kRate, kMusicLoudnessDb, kPeakCeiling);  // a loop is not declicked: its ends join
    return m;
  }
  Buffer b = Effect(id);
  HighPass(b, kRate, 25.f);
  Declick(b, kRate);
  const ClipInfo* info = FindClip(id);
  NormalizeLoudness(b, kRate, kEffectLoudnessDb + (info ? info->trimDb : 0.f), kPeakCeiling);
  return b;
}

}  // namespace tt::synth
