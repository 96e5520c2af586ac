#pragma once
// The headless backend: no device, the same voices, played in simulated real time.
// It keeps a log of every start so tests can assert what the player would hear.
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace tt {

class NullAudioBackend final : public AudioBackend {
 public:
  struct Played {
    std::string clip;  // the clip's name (its file name without extension)
    float gain;
    bool loop;
    double at;  // backend seconds when it started
  };
  struct Voice {
    VoiceId id;
    std::string clip;
    float gain;
    bool loop;
    bool paused;
    double position;  // seconds into the clip
    double length;
  };

  // Room for a long session's log and a full mix, so that playing allocates nothing.
  NullAudioBackend() {
    played_.reserve(4096);
    voices_.reserve(64);
  }
  const char* name() const override { return "null"; }
  VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetGain(VoiceId voice, float gain) override;
  bool IsActive(VoiceId voice) const override;
  void Update(double realSeconds) override;

  const std::vector<Played>& played() const { return played_; }
  void ClearPlayed() { played_.clear(); }
  // How many starts of that clip the log holds.
  int CountPlayed(std::string_view clip) const;
  const std::vector<Voice>& voices() const { return voices_; }
  const Voice* FindVoice(VoiceId id) const;
  double now() const { return now_; }

 private:
  Voice* Find(VoiceId id);
  std::vector<Played> played_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
  double now_ = 0;
};

}  // namespace tt
