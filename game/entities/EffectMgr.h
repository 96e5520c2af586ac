#pragma once
// Short particle effects played by id at a pose for a number of seconds, and the
// banner manager (MomentEntityMgr, in MomentEntity.h). EffectMgr keeps one Effects
// per EffectType; each Effects recycles its Particle instances: an instance is
// never destroyed, so a type keeps as many as were ever playing at once. Both
// managers tick on the time manager's Share chain.
#include <map>
#include <memory>
#include <vector>

#include "Frame/assets/AddressMgr.h"
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/scene/Object.h"
#include "game/entities/EntityBase.h"

namespace tt {
class ParticleSystem;
}

namespace game {

// One instantiated effect template.
class Particle {
 public:
  static constexpr float kEndless = -1;

  // Starts playing at once; the template arrives on a later frame (or now, when an
  // idle instance of the key is reused).
  Particle(EffectType type, EffectDimensionality is2Dor3D, tt::Vector3 pos, tt::Quaternion rot, float seconds);
  ~Particle();
  Particle(const Particle&) = delete;
  Particle& operator=(const Particle&) = delete;

  bool isPlaying() const { return isPlaying_; }
  tt::ParticleSystem* particle() const { return particle_.get(); }
  tt::GameObject* instance() const { return instance_.get(); }

  // Plays again from the start for `seconds` (kEndless: until Reset).
  void Play(float seconds);
  // Stops, clears and parks the instance at (-5000, -5000, 0).
  void Reset();
  // Advances the timer by `t` seconds; a finished run resets the particle.
  void _Update(float t);
  void SetRotation(tt::Quaternion rot);

  float lifeTime = 0;
  float timer = 0;
  tt::Vector3 Pos;
  tt::Quaternion Rot;
  EffectType effectType = EffectType::None;
  tt::Ref<tt::Transform> Parent;

 private:
  void InstSuccess(tt::GameObject* obj);
  void ShowInstance();  // pose, clear and play the engine system

  bool isPlaying_ = false;
  tt::Ref<tt::ParticleSystem> particle_;
  // Every system of the instance, taken once: driving them one by one keeps a
  // replay free of the engine's per-call child search.
  std::vector<tt::Ref<tt::ParticleSystem>> systems_;
  tt::Ref<tt::GameObject> instance_;
  Utils::Address::AddressGObjPtr handle_;
};

// The particles of one type: the reuse pool and the ones playing now.
class Effects {
 public:
  explicit Effects(EffectType type) : effectType(type) {}
  EffectType effectType;
  // Every particle that has played and finished at least once (the reuse pool).
  std::vector<Particle*> Parteicles;
  // Particles playing now (a finished one stays until the next tick collects it).
  std::vector<Particle*> ActivateParteicles;

  void PlayEffect(EffectDimensionality is2Dor3D, tt::Vector3 pos, tt::Quaternion rot, float seconds);
  void UpdateEffect(float t);  // t in seconds
  // Stops every playing particle of the type, first runs included.
  void HideEffect();
  // Makes particles until `count` exist, each waiting idle with its instance on
  // the way, and room in the lists for all of them to play at once.
  void Prepare(int count);
  int InstanceCount() const { return static_cast<int>(owned_.size()); }

 private:
  std::vector<std::unique_ptr<Particle>> owned_;  // every particle ever made, never shrinks
};

class EffectMgr : public tt::Singleton<EffectMgr> {
 public:
  std::map<EffectType, std::unique_ptr<Effects>> allEffects;

  // `None` plays nothing and creates no entry.
  static void PlayEffect(EffectType type, EffectDimensionality is2Dor3D, tt::Vector3 pos, tt::Quaternion rotation,
                         float seconds);
  static void PlayEffect(EffectType type, EffectDimensionality is2Dor3D, tt::Vector3 pos, tt::Vector3 eulerAngles,
                         float seconds);
  static void HideEffect(EffectType type);
  // Readies `count` particles of the type (a loading screen's work), so that
  // playing that many at once makes none.
  static void Prepare(EffectType type, int count);
  // The Share-chain step: elapsed milliseconds.
  void UpdateState(int32_t i, float milisecond);

  // The effect template's asset key ("Assets/AAAssets/Prefabs/VFX/eff_heqiu.prefab").
  static const std::string& EffectKey(EffectType type);

 private:
  friend class tt::Singleton<EffectMgr>;
  EffectMgr();
  void EnsureTicking();
  const void* tickingOn_ = nullptr;
};

}  // namespace game
