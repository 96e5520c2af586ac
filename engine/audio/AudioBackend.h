#pragma once
// What plays sound: voices (one clip playing once or looping, with a gain) on a
// device, or on nothing at all in headless runs. AudioSource drives voices; the
// game never talks to a backend directly.
#include <cstdint>
#include <memory>

namespace tt {

class AudioClip;

// 0 names no voice. A finished voice's id is never reused.
using VoiceId = uint64_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // Starts `clip` at `gain` (0..1). Returns 0 when nothing could be started.
  virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  virtual void SetGain(VoiceId voice, float gain) = 0;
  // Started and not yet finished or stopped (a paused voice is still active).
  virtual bool IsActive(VoiceId voice) const = 0;
  // Once per frame with the real seconds that passed.
  virtual void Update(double realSeconds) = 0;
  // The clip is going away: drop whatever was made from it.
  virtual void ForgetClip(uint64_t clipSerial) {}
};

}  // namespace tt
