/*
 * Generates, filters, mixes and levels mono float buffers. The Synth methods each return a fresh
 * buffer shaped by an envelope or a decay, and the free functions then filter it in place or add
 * it into another buffer. Filter memory lives in local variables, so a filter has to be given the
 * whole buffer in one call. NormalizeLoudness scales by what it measures at that moment, so later
 * mixing or filtering undoes the level it set.
 */
#include "tools/synth/Dsp.h"

#include <algorithm>
#include <cmath>

namespace tt::synth {

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

// The state must not be 0, because the shifts and xors would keep it 0 forever.
float Noise::Next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
  // The top 24 bits, which a float holds exactly, give 0 to just under 2, then -1 to just under 1.
  return static_cast<float>(r >> 40) / static_cast<float>(1ull << 23) - 1.f;
}

float Adsr::At(float t) const {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  t -= attack;
  if (t < decay) return 1.f - (1.f - sustain) * (t / decay);
  t -= decay;
  // Without a decay stage the level holds at the full 1 and `sustain` is ignored.
  float level = decay > 0 ? sustain : 1.f;
  if (t < hold) return level;
  t -= hold;
  if (t < release) return level * (1.f - t / release);
  return 0;
}

float Midi(float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); }

float Osc(Wave w, float phase) {
  float p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * p);
    case Wave::Triangle: return p < 0.5f ? 4.f * p - 1.f : 3.f - 4.f * p;
    case Wave::Saw: return 2.f * p - 1.f;
    case Wave::Square: return p < 0.5f ? 1.f : -1.f;
  }
  return 0;
}

// Summing f / rate_ keeps the phase continuous while the pitch moves. A glide from 200 to 800 Hz
// passes 400 Hz halfway, as 200 * 4^0.5. `f0` must not be 0.
Buffer Synth::Tone(Wave w, float f0, float f1, const Adsr& env, float gain) const {
  float len = env.length();
  Buffer out(Samples(len));
  double phase = 0;
  float ratio = f1 / f0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = static_cast<float>(i) / rate_;
    float f = f0 * std::pow(ratio, len > 0 ? t / len : 0.f);
    phase += f / rate_;
    out[i] = gain * env.At(t) * Osc(w, static_cast<float>(phase));
  }
  return out;
}

Buffer Synth::Partials(float f, const std::vector<float>& ratios, const std::vector<float>& gains, float decay,
                       float seconds) const {
  Buffer out(Samples(seconds));
  for (size_t k = 0; k < ratios.size(); ++k) {
    float fk = f * ratios[k];
    if (fk >= rate_ * 0.45f) continue;  // above what this rate can carry
    // Ratios beyond the end of `gains` reuse its last value, so `gains` must not be empty.
    float g = k < gains.size() ? gains[k] : gains.back();
    // Higher partials die sooner, as in struck metal and glass.
    float tau = decay / (1.f + 0.6f * static_cast<float>(k));
    for (size_t i = 0; i < out.size(); ++i) {
      float t = static_cast<float>(i) / rate_;
      out[i] += g * std::exp(-t / tau) * std::sin(kTwoPi * fk * t);
    }
  }
  return out;
}

Buffer Synth::NoiseBurst(uint64_t seed, const Adsr& env, float gain) const {
  Noise n(seed);
  Buffer out(Samples(env.length()));
  for (size_t i = 0; i < out.size(); ++i) out[i] = gain * env.At(static_cast<float>(i) / rate_) * n.Next();
  return out;
}

void LowPass(Buffer& b, int rate, float cutoff) {
  float a = 1.f - std::exp(-kTwoPi * cutoff / rate);
  float y = 0;
  for (float& x : b) x = y += a * (x - y);
}

void HighPass(Buffer& b, int rate, float cutoff) {
  float a = 1.f - std::exp(-kTwoPi * cutoff / rate);
  float low = 0;
  for (float& x : b) {
    // `low` has to take in x before x is overwritten; what remains is the input minus its lows.
    low += a * (x - low);
    x -= low;
  }
}

void BandPass(Buffer& b, int rate, float centre, float q, float sweepTo) {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float f = centre;
    if (sweepTo > 0) f = centre * std::pow(sweepTo / centre, static_cast<float>(i) / b.size());
    // The cap keeps w below pi, so alpha stays positive and the feedback stable.
    float w = kTwoPi * std::min(f, rate * 0.45f) / rate;
    float alpha = std::sin(w) / (2.f * q);
    float a0 = 1 + alpha;
    float x = b[i];
    float y = (alpha * x - alpha * x2 + 2 * std::cos(w) * y1 - (1 - alpha) * y2) / a0;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    b[i] = y;
  }
}

void Gain(Buffer& b, float g) {
  for (float& x : b) x *= g;
}

// `src` must not be `dst`, since the resize would also lengthen the loop below.
void MixAt(Buffer& dst, const Buffer& src, int rate, float at, float gain) {
  size_t start = static_cast<size_t>(std::max(0.f, at) * rate + 0.5f);
  if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.f);
  for (size_t i = 0; i < src.size(); ++i) dst[start + i] += gain * src[i];
}

// With a loop of 100, `at` 90 and 25 samples, the last 15 land on 0 to 14.
void MixWrapped(Buffer& loop, const Buffer& src, size_t at, float gain) {
  if (loop.empty()) return;
  for (size_t i = 0; i < src.size(); ++i) loop[(at + i) % loop.size()] += gain * src[i];
}

void WrappedEcho(Buffer& loop, size_t delay, float feedback, int taps) {
  if (loop.empty() || delay == 0) return;
  // Echoes read this copy, so no tap feeds the next; feedback 0.28 gives gains 0.28, 0.0784 and so
  // on.
  Buffer dry = loop;
  float g = feedback;
  for (int t = 1; t <= taps; ++t, g *= feedback)
    for (size_t i = 0; i < dry.size(); ++i) loop[(i + delay * t) % loop.size()] += g * dry[i];
}

// In a clip shorter than both fades they overlap and multiply.
void Declick(Buffer& b, int rate, float in, float out) {
  size_t nIn = std::min(b.size(), static_cast<size_t>(in * rate));
  size_t nOut = std::min(b.size(), static_cast<size_t>(out * rate));
  for (size_t i = 0; i < nIn; ++i) b[i] *= static_cast<float>(i) / nIn;
  for (size_t i = 0; i < nOut; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / nOut;
}

float Peak(const Buffer& b) {
  float p = 0;
  for (float x : b) p = std::max(p, std::fabs(x));
  return p;
}

float Rms(const Buffer& b) {
  if (b.empty()) return 0;
  double s = 0;
  for (float x : b) s += static_cast<double>(x) * x;
  return static_cast<float>(std::sqrt(s / b.size()));
}

float Loudness(const Buffer& b, int rate) {
  Buffer heard = b;
  HighPass(heard, rate, 120.f);
  // The second pass steepens the cut below 120 Hz.
  HighPass(heard, rate, 120.f);
  const size_t window = std::max<size_t>(1, static_cast<size_t>(rate / 10)), hop = std::max<size_t>(1, window / 4);
  // A clip no longer than one window is measured whole.
  if (heard.size() <= window) return Rms(heard);
  double loudest = 0;
  for (size_t start = 0; start + window <= heard.size(); start += hop) {
    double sum = 0;
    for (size_t i = start; i < start + window; ++i) sum += static_cast<double>(heard[i]) * heard[i];
    loudest = std::max(loudest, sum / window);
  }
  return static_cast<float>(std::sqrt(loudest));
}

float Db(float linear) { return linear > 1e-6f ? 20.f * std::log10(linear) : -120.f; }

float NormalizeLoudness(Buffer& b, int rate, float loudnessDb, float peakCeiling) {
  const float loud = Loudness(b, rate), peak = Peak(b);
  if (loud <= 0 || peak <= 0) return -120.f;
  // The smaller gain wins: loudness 0.1, peak 0.8, target -14 dB and ceiling 0.9 give min(1.995,
  // 1.125), reaching about -19 dB.
  const float gain = std::min(std::pow(10.f, loudnessDb / 20.f) / loud, peakCeiling / peak);
  Gain(b, gain);
  return Db(loud * gain);
}

}  // namespace tt::synth
