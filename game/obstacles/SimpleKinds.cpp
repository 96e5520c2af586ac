// The kinds whose whole behaviour is a table of what a hit and a death play.
#include "Frame/audio/AudioMgr.h"
#include "game/obstacles/Kinds.h"

namespace game {


// The base call may set m_ISDied, so the flag is read again after it. CheckTargetObstacle runs on
// the fatal hit alone, and its answer tells OnDeath whether the obstacle flies to a target slot.
void BreakableObstacle::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  if (m_ISDied) return;
  Obstacle::BeAttack(_attacker, _attackValue);
  if (!m_ISDied) {
    OnHitAlive();
    return;
  }
  OnDeath(CheckTargetObstacle());
}

void BreakableObstacle::UpdateWaitReset(float _millisecond) {
  Obstacle::UpdateWaitReset(_millisecond);
  if (waitTimer < waitTimes()) return;
  // Runs before the reset, so a kind can still play its farewell while it is on the board.
  OnLeave();
  ResetObstacle();
}

void WoodenCaseObstacle::OnHitAlive() {
  PlayLifeAnimator();
  AudioMgr::RandomPlay(30029, 3);
}

void WoodenCaseObstacle::OnDeath(bool target) {
  PlayEffect(EffectType::eff_WoodenBox_bomb);
  // A target is already in NeedFly here; setting WaitReset would replace the flight with a plain
  // removal.
  if (!target) {
    PlayLifeAnimator();
    SetState(ObstacleState::WaitReset);
  }
  AudioMgr::RandomPlay(30029, 3);
}

void BucketObstacle::OnHitAlive() { PlayLifeAnimator(); }

void BucketObstacle::OnDeath(bool target) {
  // A target bucket plays its burst and skips the sound, the animation and the wait.
  if (target) {
    PlayEffect(EffectType::eff_Barrel_bomb);
    return;
  }
  AudioMgr::RandomPlay(30075, 3);
  PlayLifeAnimator();
  SetState(ObstacleState::WaitReset);
}

void WallObstacle::OnHitAlive() {
  AudioMgr::RandomPlay(30122, 3);
  PlayLifeAnimator();
}

void WallObstacle::OnDeath(bool target) {
  AudioMgr::Play(30121);
  if (!target) {
    PlayLifeAnimator();
    SetState(ObstacleState::WaitReset);
  }
}

void WallpaperObstacle::OnHitAlive() {
  AudioMgr::RandomPlay(30051, 2);
  PlayLifeAnimator();
}

void WallpaperObstacle::OnDeath(bool target) {
  if (target) {
    PlayEffect(EffectType::eff_Wallpaper_bomb);
    return;
  }
  AudioMgr::RandomPlay(30051, 2);
  PlayLifeAnimator();
  SetState(ObstacleState::WaitReset);
}

// Comes at the end of the wait, so a wallpaper that flies off as a target does not get here
// through UpdateWaitReset.
void WallpaperObstacle::OnLeave() { AudioMgr::Play(30050); }

}  // namespace game
