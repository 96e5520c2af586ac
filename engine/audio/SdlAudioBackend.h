#pragma once
// The device backend over SDL_mixer: every voice is a mixer channel; clips become
// mixer chunks on first play.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace tt {

class SdlAudioBackend final : public AudioBackend {
 public:
  static constexpr int kChannels = 32;
  // Opens the audio device; null (and `why`) when there is none.
  static std::unique_ptr<SdlAudioBackend> Open(std::string& why);
  ~SdlAudioBackend() override;

  const char* name() const override { return "sdl_mixer"; }
  VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetGain(VoiceId voice, float gain) override;
  bool IsActive(VoiceId voice) const override;
  void Update(double realSeconds) override {}
  void ForgetClip(uint64_t clipSerial) override;

 private:
  SdlAudioBackend() = default;
  int ChannelOf(VoiceId voice) const;
  Mix_Chunk* ChunkFor(const AudioClip& clip);
  std::unordered_map<uint64_t, Mix_Chunk*> chunks_;
  std::vector<VoiceId> channelVoice_;
  uint64_t nextSeq_ = 1;
};

}  // namespace tt
