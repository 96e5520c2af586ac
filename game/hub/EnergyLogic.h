#pragma once
// The energy meter. Merges fill the sphere on the HUD at once; a combo of three
// or more sends a glowing pickup from the last merge to the sphere, which adds
// its energy when it arrives. Each full meter (5120) sends a pickup from the
// sphere to an idle numbered ball, which turns into a special ball by the level's
// weights. After a win with steps left, each remaining step becomes a random
// special ball dropped from the top every 300 ms.
//
// The meter works in levels from the energy level on, while the game runs.
// `EnergySphere` drives the sphere's material ("_EnergyValue" fill, "_AnimLerp"
// flash); `GetEnergy` is the pickup.
#include <cstdint>
#include <memory>
#include <vector>

#include "Frame/pools/PoolMgr.h"
#include "engine/scene/Object.h"
#include "game/context/LevelContext.h"
#include "game/entities/EntityBase.h"
#include "game/rules/GameLogicBase.h"

namespace tt {
class Material;
class MaterialImage;
class ParticleSystem;
class Transform;
}  // namespace tt

namespace game {

class Ball;
class EnergyLogic;

// The sphere on the HUD, held by checked references: when the HUD goes, the
// sphere reads as gone and nothing touches it.
class EnergySphere {
 public:
  static constexpr float kFillSeconds = 1;
  EnergySphere(tt::Transform* sphere, EnergyLogic& owner);
  ~EnergySphere();
  EnergySphere(const EnergySphere&) = delete;
  EnergySphere& operator=(const EnergySphere&) = delete;

  // Fill to `value` full meters (shown up to 1) over a second, with a flash; at
  // the end a full meter is spent on a special ball.
  void RefeshSlider(float value);
  void OnComplete();

  tt::Ref<tt::Transform> transform;
  tt::Material* m_Material() const;
  float m_NowValue = 0;  // the last fill asked for, in full meters
  // The fill the material shows (also without a material: the tween runs on it).
  float shownFill = 0;
  float shownFlash = 0;

 private:
  void Apply() const;
  tt::Ref<tt::MaterialImage> image_;
  EnergyLogic& owner_;
};

// A glowing pickup: from a finished combo to the sphere, or from the sphere to
// the ball it turns special.
class GetEnergy : public EntityBase {
 public:
  enum class EnergyGoSate : int32_t { GoBall = 0, GoEnergySphere = 1 };
  static constexpr float kArriveDistance = 0.3f;

  ::PoolType PoolType() const override { return ::PoolType::GetEnergy; }
  tt::Transform* Root() const override;
  using EntityBase::InitModel;
  void InitModel(EnergyGoSate state, tt::Vector3 startPos, Ball* targetBall, EnergyLogic& owner);
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void Reset() override;
  bool IsOutMap(tt::Vector3 _pos) const override;
  using EntityBase::IsOutMap;
  void SetEnergyValue(float value) { m_Value = value; }
  // One move of `seconds`; on arrival it hands its energy or its change over.
  void OnUpdate(float seconds);

  float MoveSpeed = 10;
  PoolHandle<Ball> m_TargBall;
  bool NeedReset = false;
  EnergyGoSate m_EnergyGoSate = EnergyGoSate::GoBall;
  tt::Ref<tt::ParticleSystem> m_ParticleSystem;
  float m_Value = 0;

 private:
  void RandomSpecialBall();
  EnergyLogic* owner_ = nullptr;
};

class EnergyLogic : public GameLogicBase, public IEnergyMeter, public IEnergyPanel {
 public:
  static constexpr float m_MaxEnergy = 5120;
  static constexpr int32_t CompoundAdd = 512;
  static constexpr int32_t m_DoubleHitScale = 256;
  static constexpr int32_t m_ConstTimes = 300;
  static constexpr int32_t kWinSoundFirst = 30020;
  static constexpr int32_t kWinSoundCount = 5;
  static constexpr int32_t kSpecialFirstID = 11001;
  static constexpr int32_t kSpecialKinds = 5;

  // The level, its rules, the balls and the step counter the meter works on come
  // through `context`.
  explicit EnergyLogic(const LevelContext& context);
  ~EnergyLogic() override;
  // Fills the context's slots the meter answers.
  void ProvideTo(LevelContext& c) {
    c.energy = this;
    c.energyPanel = this;
  }
  const LevelContext& Context() const { return context_; }

  // --- IEnergyPanel ---
  void ShowEnergySphere(tt::Transform* sphere) override;
  float EnergyFill() const override { return m_NowEnergy / m_MaxEnergy; }
  int32_t SpecialsFromEnergy() const override { return specialsFromEnergy_; }
  void SetGameWin(bool on) override { m_GameWin = on; }
  void GameWinWithStep() override;

  // --- IEnergyMeter ---
  void AddCompoundEnergy(int32_t energy) override;
  void AddDoubleHitEnergy(int32_t doubleCount) override;
  void RefeshSlider() override;
  // False while the end-of-level bonus runs, or while a pickup is on its way.
  bool CheckStability() override;

  void AddEnergy(float energy);
  // A full meter: a pickup to a ball that turns special; false when no ball can.
  bool FullEnergy();
  void OnUpdate(int32_t _i, float ms) override;
  void CreateEndStepEnergy(float ms);
  void ResetAllEnergy();

  // Where pickups meet the sphere, in the board's world.
  tt::Vector3 m_EnergySphereShowPos() const;
  bool GameWin() const { return m_GameWin; }
  const std::vector<std::shared_ptr<GetEnergy>>& Pickups() const { return m_GetEnergys; }
  EnergySphere* Sphere() const { return m_EnergySphere.get(); }
  // The special ball of a draw of the level's weights; false (logged) when the
  // draw names none.
  bool DrawSpecialBall(int32_t& id) const;
  void CountSpecialFromEnergy() { ++specialsFromEnergy_; }

  float m_NowEnergy = 0;
  float timer = 0;
  float Times = m_ConstTimes;

 private:
  bool MeterOn() const;
  void RandomSpecialBall();
  std::shared_ptr<GetEnergy> NewPickup(GetEnergy::EnergyGoSate state, tt::Vector3 from, Ball* target);

  std::unique_ptr<EnergySphere> m_EnergySphere;
  std::vector<std::shared_ptr<GetEnergy>> m_GetEnergys;
  bool m_GameWin = false;
  bool loggedUnstable_ = false;
  int32_t specialsFromEnergy_ = 0;
  const LevelContext& context_;
};

}  // namespace game
