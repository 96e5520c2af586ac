#include "Frame/audio/AudioMgr.h"

#include "Frame/store/JSoundsDataMgr.h"
#include "engine/core/Random.h"

void AudioMgr::Play(int32_t _id) {
  AudioMgr& self = Instance();
  if (!self.Open) return;
  self._Play(_id, [](const std::shared_ptr<const tt::AudioClip>& clip) {
    if (tt::AudioSource* player = Player()) player->PlayOneShot(clip);
  });
}

void AudioMgr::RandomPlay(int32_t _startId, int32_t randoCount) {
  // Drawn even while effects are off, so the switch never shifts the game's
  // random sequence.
  Play(_startId + tt::Random::Range(0, randoCount));
}

void AudioMgr::SetAudioState(bool _state) {
  Instance().Open = _state;
  JSoundsDataMgr::Instance().SetAudioSwitch(_state);
}
