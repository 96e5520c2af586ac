/*
 * Runs the single looping track as one player state that fades take over from each other. A start
 * records its id, waits for the clip, then swaps it in from silence; a stop fades down and does
 * its real work in the fade's completion. Both kill the player's running fade first, so the latest
 * call wins.
 */
#include "Frame/audio/MusicMgr.h"

#include "Frame/store/JSoundsDataMgr.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"

namespace {
tt::Tween FadeVolume(tt::AudioSource* player, float to) {
  tt::Ref<tt::AudioSource> ref(player);
  return tt::Tween::To<float>(
      player, [ref] { return ref ? ref->volume() : 0.f; },
      [ref](float v) {
        if (ref) ref->setVolume(v);
      },
      to, MusicMgr::kFadeSeconds);
}
}  // namespace

void MusicMgr::Play(int32_t _id) {
  MusicMgr& self = Instance();
  if (!self.Open) return;
  self.m_Musics.push_back(_id);
  self._Play(_id, StartTrack);
}

void MusicMgr::StartTrack(const std::shared_ptr<const tt::AudioClip>& clip) {
  // A track whose clip arrives after the music was switched off stays silent:
  // otherwise it would loop with the switch off.
  if (!Instance().Open) return;
  tt::AudioSource* player = Player();
  if (!player) return;
  player->setClip(clip);
  player->setLoop(true);
  player->setVolume(0.f);
  // Must come before the new fade, which it would kill too; it also drops a pending stop, whose
  // completion would silence this track.
  tt::Tween::Kill(player);
  FadeVolume(player, 1.f);
  player->Play();
}

void MusicMgr::RandomPlay(int32_t _startId, int32_t randoCount) { Play(_startId + tt::Random::Range(0, randoCount)); }

void MusicMgr::Stop() {
  tt::AudioSource* player = Player();
  if (!player) {
    Instance().m_Musics.clear();
    return;
  }
  tt::Tween::Kill(player);
  tt::Ref<tt::AudioSource> ref(player);
  FadeVolume(player, 0.f).OnComplete([ref] {
    if (ref) {
      // Effects share this player, so it may not stay at volume 0.
      ref->setVolume(1.f);
      ref->Stop();
    }
    if (MusicMgr::Exists()) MusicMgr::Instance().m_Musics.clear();
  });
}

void MusicMgr::SetMusicState(bool _state) {
  Instance().Open = _state;
  JSoundsDataMgr::Instance().SetMusicSwitch(_state);
}
