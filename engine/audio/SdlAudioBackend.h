#pragma once
// The device backend: an SDL audio device whose callback runs our VoiceMixer (sum
// with a limiter, so overlapping sounds never clip). Clips are converted to the
// device's rate and channels on first play and kept until the clip goes away.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceMixer.h"

namespace tt {

class SdlAudioBackend final : public AudioBackend {
 public:
  // Opens the audio device; null (and `why`) when there is none.
  static std::unique_ptr<SdlAudioBackend> Open(std::string& why);
  ~SdlAudioBackend() override;

  const char* name() const override { return "sdl"; }
  VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetGain(VoiceId voice, float gain) override;
  bool IsActive(VoiceId voice) const override;
  void Update(double realSeconds) override {}
  void ForgetClip(uint64_t clipSerial) override;

 private:
  SdlAudioBackend() = default;
  static void Callback(void* self, uint8_t* stream, int bytes);
  VoiceMixer::Pcm PcmFor(const AudioClip& clip);

  uint32_t device_ = 0;
  std::unique_ptr<VoiceMixer> mixer_;  // the audio thread's: lock the device first
  std::unordered_map<uint64_t, VoiceMixer::Pcm> pcm_;
  VoiceId next_ = 1;
};

}  // namespace tt
