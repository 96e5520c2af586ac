/*
 * Drives the backend voices of one game object: main_ is the voice of the main clip, and oneShots_
 * holds the overlapping ones with their own scales. Methods that touch voices first ask Backend(),
 * which gives null once the server has detached the source, so late calls do nothing. Volume and
 * mute reach running voices through ApplyGains, while the loop flag is read only when Play starts
 * a voice. The server's Tick clears the ids of voices that ended.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/VideoPlayer.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace tt {

AudioSource::AudioSource() {
  // As many one-shots as the mixer has voices: a burst of sounds allocates nothing.
  oneShots_.reserve(VoiceMixer::kMaxVoices);
  Audio::Register(this);
  registered_ = true;
}

AudioSource::~AudioSource() {
  // A detached source skips both steps: its voices are already forgotten and its server is going
  // away.
  if (registered_) {
    Stop();
    Audio::Unregister(this);
  }
}

// Audio::Backend() would build a server on demand; testing the flag first keeps a detached source
// from doing so.
AudioBackend* AudioSource::Backend() const { return registered_ ? &Audio::Backend() : nullptr; }

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
  // Setting the same clip again leaves it playing. A different one ends only the main voice;
  // one-shots play on.
  if (clip == clip_) return;
  if (auto b = Backend(); b && main_) b->Stop(main_);
  main_ = 0;
  clip_ = std::move(clip);
}

void AudioSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.f, 1.f);
  ApplyGains();
}

void AudioSource::setMute(bool on) {
  mute_ = on;
  ApplyGains();
}

// Each gain is worked out afresh from volume and scale: volume 0.5 with scale 0.8 gives 0.4. Mute
// sends 0 but leaves both values alone, so unmuting brings back the old loudness.
void AudioSource::ApplyGains() {
  AudioBackend* b = Backend();
  if (!b) return;
  if (main_) b->SetGain(main_, Gain(1.f));
  for (auto& s : oneShots_) b->SetGain(s.voice, Gain(s.scale));
}

void AudioSource::Play() {
  AudioBackend* b = Backend();
  if (!b) return;
  if (main_) b->Stop(main_);
  main_ = 0;
  paused_ = false;
  // Pause covers the whole source, so clearing it must release the one-shots too, even when there
  // is no main clip to start.
  for (auto& s : oneShots_) b->SetPaused(s.voice, false);
  if (!clip_) return;
  main_ = b->Play(clip_, Gain(1.f), loop_);
}

void AudioSource::Stop() {
  AudioBackend* b = Backend();
  if (!b) return;
  if (main_) b->Stop(main_);
  main_ = 0;
  for (auto& s : oneShots_) b->Stop(s.voice);
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  AudioBackend* b = Backend();
  // A repeated pause ends here, as UnPause does when nothing is paused.
  if (!b || paused_) return;
  paused_ = true;
  if (main_) b->SetPaused(main_, true);
  for (auto& s : oneShots_) b->SetPaused(s.voice, true);
}

void AudioSource::UnPause() {
  AudioBackend* b = Backend();
  if (!b || !paused_) return;
  paused_ = false;
  if (main_) b->SetPaused(main_, false);
  for (auto& s : oneShots_) b->SetPaused(s.voice, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) {
  AudioBackend* b = Backend();
  if (!b || !clip) return;
  float scale = std::max(0.f, volumeScale);
  VoiceId v = b->Play(clip, Gain(scale), false);
  // Id 0 means nothing was started, so there is no voice to track. The scale is kept because later
  // volume changes need it.
  if (v) oneShots_.push_back({v, scale});
}

bool AudioSource::isPlaying() const {
  AudioBackend* b = Backend();
  return b && main_ && !paused_ && b->IsActive(main_);
}

// Asks the backend about each voice, so one that ended since the last Tick is not counted.
int AudioSource::activeOneShots() const {
  AudioBackend* b = Backend();
  if (!b) return 0;
  return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                        [&](const OneShot& s) { return b->IsActive(s.voice); }));
}

void AudioSource::Tick() {
  AudioBackend* b = Backend();
  if (!b) return;
  // A paused voice is still active, so its id survives this and can be resumed.
  if (main_ && !b->IsActive(main_)) main_ = 0;
  std::erase_if(oneShots_, [&](const OneShot& s) { return !b->IsActive(s.voice); });
}

// Drops the ids without stopping anything: the backend that issued them is being replaced or
// destroyed.
void AudioSource::ForgetVoices() {
  main_ = 0;
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::DetachFromServer() {
  ForgetVoices();
  registered_ = false;
}

void AudioSource::Start() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Safe after OnDisable has already stopped everything, since main_ is then 0 and the one-shot list
// empty.
void AudioSource::OnDestroy() { Stop(); }

namespace {

// Reads and checks the properties before AddComponent, so a bad template adds no half-configured
// source to the object.
Component* MakeAudioSource(GameObject* obj, const nlohmann::json& props, std::string& error) {
  std::shared_ptr<const AudioClip> clip;
  // A missing or null clip is allowed and gives a source that can still play one-shots.
  if (auto it = props.find("clip"); it != props.end() && !it->is_null()) {
    if (!it->is_string()) {
      error = "AudioSource: \"clip\" must be a text key";
      return nullptr;
    }
    std::string why;
    clip = Audio::Clip(it->get<std::string>(), why);
    if (!clip) {
      error = "AudioSource: " + why;
      return nullptr;
    }
  }
  // A missing key counts as success and leaves the default in place; only a value of the wrong
  // type fails.
  auto readBool = [&](const char* key, bool& out) {
    auto it = props.find(key);
    if (it == props.end()) return true;
    if (!it->is_boolean()) {
      error = std::string("AudioSource: \"") + key + "\" must be true or false";
      return false;
    }
    out = it->get<bool>();
    return true;
  };
  bool loop = false, mute = false, playOnAwake = false;
  float volume = 1.f;
  if (!readBool("loop", loop) || !readBool("mute", mute) || !readBool("playOnAwake", playOnAwake)) return nullptr;
  if (auto it = props.find("volume"); it != props.end()) {
    // Out-of-range volumes are refused here, whereas setVolume would clamp them.
    if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1) {
      error = "AudioSource: \"volume\" must be a number from 0 to 1";
      return nullptr;
    }
    volume = it->get<float>();
  }
  auto* src = obj->AddComponent<AudioSource>();
  src->setClip(std::move(clip));
  src->setLoop(loop);
  src->setMute(mute);
  src->setVolume(volume);
  src->playOnAwake = playOnAwake;
  return src;
}

}  // namespace

void LinkAudioComponents() {
  ComponentRegistry::Register("AudioSource", MakeAudioSource);
  LinkVideoComponents();
  Audio::RegisterAssetLoaders();
}

TT_REGISTER_COMPONENT(AudioSource, MakeAudioSource);

}  // namespace tt
