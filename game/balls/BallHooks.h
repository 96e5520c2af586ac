#pragma once
// What the balls ask of the rest of the game beyond the level rules: the energy
// meter, the obstacle logic, the board scene, the HUD, the game state, the
// pre-level boosts and the effect players. The hub fills these in; an unset hook
// does nothing and answers false / 0 / null, so the balls run on their own in
// tests and tools.
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "game/entities/EntityBase.h"

namespace game {

struct BallLogicHooks {
  // Game state (Running, GameWin; LastStep after the last ball).
  std::function<bool()> IsRunning;
  std::function<bool()> IsGameWin;
  std::function<void()> EnterLastStep;

  // Energy meter: EnergyLogic.AddCompoundEnergy / AddDoubleHitEnergy / RefeshSlider.
  std::function<void(int32_t)> AddCompoundEnergy;
  std::function<void(int32_t)> AddDoubleHitEnergy;
  std::function<void()> RefeshSlider;

  // Obstacle logic.
  std::function<void(EntityPhysic*)> RemoveSceneEntityObs;
  std::function<void()> AddHole;  // every hole counts a dropped ball
  // A live lock that opens with `value`, whatever its CanFly flag.
  std::function<EntityPhysic*(int32_t value)> HasLock;
  std::function<bool(EntityPhysic*)> LockCanFly;
  std::function<void(EntityPhysic*, bool)> SetLockCanFly;
  // LockObstacle.Open: true when the lock opened.
  std::function<bool(EntityPhysic*)> OpenLock;
  // The obstacle is of the type Ice (impact sounds).
  std::function<bool(EntityPhysic*)> IsIceObstacle;

  // Board scene: the tube animation per drop; the tutorial's next stage.
  std::function<void()> PipelineAnimation;
  std::function<void()> SceneOpenLock;

  // HUD (GameRunViewCtrl); each is skipped while the HUD controller does not exist.
  std::function<bool()> HudExists;
  std::function<void(bool)> SetCanDrop;
  std::function<tt::Vector3(int32_t slot)> EliminateTargetPos;
  std::function<void(bool)> SetLimitOperation;
  std::function<void()> DisposeFingerGuide;  // level 1's finger guide
  // The points a merge scored, floating up from where it happened; `combo` is the
  // merge's place in the running combo (1 for a lone merge).
  std::function<void(tt::Vector3 pos, int32_t points, int32_t combo)> ShowPoints;

  // PrepareLogic.SubPrePareBall(out id).
  std::function<bool(int32_t& id)> SubPrePareBall;

  // Effect manager and transient banners.
  std::function<void(EffectType, EffectDimensionality, tt::Vector3 pos, tt::Quaternion rot, float seconds)> PlayEffect;
  std::function<void(int32_t itemId, tt::Vector3 pos, float seconds)> ShowBanner;
};

}  // namespace game
