#pragma once
// Mixes voices into one interleaved 16-bit stream. Voices are summed in float at
// their gains, then a peak limiter with a short look-ahead keeps the sum under a
// ceiling below full scale: any number of overlapping sounds never clips, and a
// lone sound below the ceiling passes untouched.
//
// Not thread-safe: a device backend calls Mix from its audio thread and locks that
// thread out around every other call. Mix never allocates.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace tt {

class VoiceMixer {
 public:
  // Interleaved samples at the mixer's channel count and rate.
  using Pcm = std::shared_ptr<const std::vector<int16_t>>;

  static constexpr float kCeiling = 0.89f;  // about -1 dBFS
  static constexpr int kLookahead = 64;     // frames the limiter sees ahead (1.5 ms at 44.1 kHz)
  static constexpr int kMaxVoices = 64;
  static constexpr int kMaxChannels = 2;

  VoiceMixer(int channels, int rate);

  // False when all kMaxVoices are busy.
  bool Start(VoiceId id, Pcm pcm, float gain, bool loop);
  void Stop(VoiceId id);
  void SetGain(VoiceId id, float gain);
  void SetPaused(VoiceId id, bool paused);
  // Started and not yet finished or stopped (a paused voice is still active).
  bool IsActive(VoiceId id) const;
  // Stops every voice playing `pcm`.
  void StopAllOf(const std::vector<int16_t>* pcm);

  // Fills `frames` frames of `out` and advances every playing voice.
  void Mix(int16_t* out, int frames);

  int channels() const { return channels_; }
  int rate() const { return rate_; }
  // The limiter's present gain (1 when it is not holding anything down).
  float limiterGain() const { return envelope_; }

 private:
  struct Voice {
    VoiceId id = 0;
    Pcm pcm;
    size_t pos = 0;  // next sample
    float gain = 1;
    bool loop = false;
    bool paused = false;
  };
  static constexpr int kBlock = 256;  // frames summed at a time

  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  void Sum(int frames);
  float Limit(const float* in, float* out);

  int channels_;
  int rate_;
  float attack_, release_;
  std::vector<Voice> voices_;
  std::array<float, kBlock * kMaxChannels> sum_{};
  // The look-ahead: the frames waiting to leave and the gain each of them needs.
  std::array<float, (kLookahead + 1) * kMaxChannels> delay_{};
  std::array<float, kLookahead + 1> need_{};
  int head_ = 0;
  float envelope_ = 1;
};

}  // namespace tt
