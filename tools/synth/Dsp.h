#pragma once
// The synthesiser's building blocks: float buffers at one sample rate, a few
// oscillators, envelopes, a seeded noise source and simple filters. Everything is
// deterministic: the same calls give the same samples on every run.
#include <cstdint>
#include <functional>
#include <vector>

namespace tt::synth {

using Buffer = std::vector<float>;

enum class Wave { Sine, Triangle, Saw, Square };

// xorshift64*: tiny, fast, and the same sequence everywhere.
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  float Next();             // uniform in [-1, 1]
  float Range(float a, float b) { return a + (b - a) * (Next() * 0.5f + 0.5f); }

 private:
  uint64_t state_;
};

// Attack, decay to sustain, hold, release; times in seconds.
struct Adsr {
  float attack = 0.005f, decay = 0.1f, sustain = 0.f, hold = 0.f, release = 0.05f;
  float length() const { return attack + decay + hold + release; }
  float At(float t) const;
};

float Midi(float note);  // frequency of a MIDI note number (69 = A4 = 440 Hz)
float Osc(Wave w, float phase);  // phase in cycles

class Synth {
 public:
  explicit Synth(int rate) : rate_(rate) {}
  int rate() const { return rate_; }
  size_t Samples(float seconds) const { return static_cast<size_t>(seconds * rate_ + 0.5f); }

  // A tone whose frequency glides exponentially from f0 to f1 over its length.
  Buffer Tone(Wave w, float f0, float f1, const Adsr& env, float gain = 1.f) const;
  // A bell or metal: partials at ratios of `f`, each decaying at its own rate.
  Buffer Partials(float f, const std::vector<float>& ratios, const std::vector<float>& gains, float decay,
                  float seconds) const;
  // White noise under an envelope.
  Buffer NoiseBurst(uint64_t seed, const Adsr& env, float gain = 1.f) const;

 private:
  int rate_;
};

// In-place filters and shaping.
void LowPass(Buffer& b, int rate, float cutoffHz);
void HighPass(Buffer& b, int rate, float cutoffHz);
// Resonant band pass (biquad, constant peak gain); `sweepTo` > 0 glides the centre.
void BandPass(Buffer& b, int rate, float centreHz, float q, float sweepTo = 0.f);
void Gain(Buffer& b, float g);
// Adds `src` into `dst` starting at `atSeconds`, growing `dst` as needed.
void MixAt(Buffer& dst, const Buffer& src, int rate, float atSeconds, float gain = 1.f);
// Adds `src` into a loop of fixed length, wrapping what runs past its end.
void MixWrapped(Buffer& loop, const Buffer& src, size_t at, float gain = 1.f);
// Echoes that wrap around a loop buffer (keeps loops seamless).
void WrappedEcho(Buffer& loop, size_t delaySamples, float feedback, int taps);
// Short fades against clicks at both ends.
void Declick(Buffer& b, int rate, float inSeconds = 0.002f, float outSeconds = 0.006f);
float Peak(const Buffer& b);
float Rms(const Buffer& b);

// How loud a clip sounds: the largest RMS over 100 ms windows (25 ms apart) of a
// copy without its lows (high-passed at 120 Hz: the ear hears little of them at
// game volumes). A click and a long swell of the same loudness sound about as
// loud, where their peaks say nothing of it.
float Loudness(const Buffer& b, int rate);
float Db(float linear);  // dBFS, -120 for silence
// Scales `b` to `loudnessDb` (see Loudness), but never its peak above
// `peakCeiling`; returns the loudness it reached, in dB.
float NormalizeLoudness(Buffer& b, int rate, float loudnessDb, float peakCeiling);

}  // namespace tt::synth
