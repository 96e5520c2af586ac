#pragma once
// A sound player on a game object: one main clip (Play, Stop, Pause, looping or
// not) and any number of overlapping one-shots, all scaled by the source's volume
// and silenced by mute. Fades are tweens of `volume` (engine/tween) with the source
// as their target, so Tween::Kill(source) cancels them.
//
// Template properties: {"type": "AudioSource", "clip": "Assets/AAAssets/Sounds/30001.wav",
//   "loop": true, "volume": 1, "playOnAwake": false, "mute": false}
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Scene.h"

namespace tt {

class AudioClip;

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  // A different clip stops the one playing.
  void setClip(std::shared_ptr<const AudioClip> clip);
  float volume() const { return volume_; }
  void setVolume(float v);  // clamped to [0, 1]; applies to everything playing
  bool loop() const { return loop_; }
  void setLoop(bool on) { loop_ = on; }
  bool mute() const { return mute_; }
  void setMute(bool on);
  // Starts the clip when the object first runs (its Start), so a value set right
  // after AddComponent still counts.
  bool playOnAwake = false;

  // Restarts the main clip from its beginning.
  void Play();
  // Stops the main clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once at volume x `volumeScale`, overlapping whatever plays.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1.f);
  // The main clip is playing (not paused, not finished).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  int activeOneShots() const;

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Audio server upkeep.
  void Tick();
  void ForgetVoices();
  void DetachFromServer();

 private:
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  float Gain(float scale) const { return mute_ ? 0.f : volume_ * scale; }
  void ApplyGains();
  AudioBackend* Backend() const;

  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.f;
  bool loop_ = false;
  bool mute_ = false;
  bool paused_ = false;
  VoiceId main_ = 0;
  std::vector<OneShot> oneShots_;
  bool registered_ = false;
};

// Keeps the audio component factories in the link (static libraries drop files
// nobody references), and registers the clip loaders. Idempotent.
void LinkAudioComponents();

}  // namespace tt
