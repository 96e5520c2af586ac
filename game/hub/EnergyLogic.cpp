/*
 * Turns merge and combo energy into special balls. AddCompoundEnergy adds to the meter at once,
 * AddDoubleHitEnergy through a flying pickup, and both end in AddEnergy, which starts the fill
 * tween. When that tween ends on a full meter, EnergySphere::OnComplete calls FullEnergy, which
 * spends one meter and launches a pickup to a ball; GetEnergy::OnUpdate swaps the ball on arrival.
 * m_NowEnergy is the real amount, while the sphere keeps the last ratio it was given. Pickups in
 * flight sit in m_GetEnergys, which OnUpdate moves and CheckStability waits on. Without a sphere
 * from ShowEnergySphere, energy is counted but no tween runs to spend it.
 */
#include "game/hub/EnergyLogic.h"

#include <algorithm>

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressAssetPath.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/uitools/RectTransformTool.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialImage.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/balls/Ball.h"
#include "game/hub/CameraLogic.h"
#include "game/hub/RuningMap.h"
#include "game/rules/LevelDataMgr.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/SystemDataMgr.h"

namespace game {

TT_REGISTER_POOL(GetEnergy);

namespace {
constexpr float kSecondsPerMs = 0.001f;
constexpr int32_t kPickupSound = 30091;
constexpr int32_t kFullSound = 30092, kFullSound2 = 30094;
}  // namespace

// ---- the sphere ------------------------------------------------------------------

EnergySphere::EnergySphere(tt::Transform* sphere, EnergyLogic& owner) : transform(sphere), owner_(owner) {
  if (sphere && sphere->gameObject()) image_ = sphere->gameObject()->GetComponent<tt::MaterialImage>();
  // Tweens still bound to this transform end before fill and flash are set to zero, or they would
  // write over the fresh values.
  if (sphere) tt::Tween::Kill(sphere);
  shownFill = 0;
  shownFlash = 0;
  Apply();
}

EnergySphere::~EnergySphere() {
  // Its tweens call back into it: they end with it.
  if (tt::Transform* t = transform.get()) tt::Tween::Kill(t);
}

tt::Material* EnergySphere::m_Material() const {
  // This sphere's own copy: the HUD's template material stays as it is.
  tt::MaterialImage* image = image_.get();
  return image ? image->material() : nullptr;
}

void EnergySphere::Apply() const {
  if (tt::Material* m = m_Material()) {
    m->SetFloat("_EnergyValue", shownFill);
    m->SetFloat("_AnimLerp", shownFlash);
  }
}

// The tween runs from the fill now shown and stops at 1, while m_NowValue keeps the whole ratio:
// 7680 energy gives 1.5, shown as 1. If the transform is gone nothing changes here, and the energy
// stays counted in EnergyLogic.
void EnergySphere::RefeshSlider(float value) {
  tt::Transform* t = transform.get();
  if (!t) return;
  m_NowValue = value;
  shownFlash = 1;
  Apply();
  EnergySphere* self = this;
  tt::Tween::To<float>(
      t, [self] { return self->shownFill; },
      [self](float v) {
        self->shownFill = v;
        self->Apply();
      },
      std::min(value, 1.0f), kFillSeconds)
      .OnComplete([self] { self->OnComplete(); });
  tt::Tween::To<float>(
      t, [self] { return self->shownFlash; },
      [self](float v) {
        self->shownFlash = v;
        self->Apply();
      },
      0.0f, kFillSeconds);
}

void EnergySphere::OnComplete() {
  // FullEnergy refreshes the sphere itself; the meter it spent comes off after
  // that, so a second full meter waits for the next refresh.
  if (m_NowValue >= 1 && owner_.FullEnergy()) m_NowValue -= 1;
}

// ---- the pickup ------------------------------------------------------------------

tt::Transform* GetEnergy::Root() const {
  return CommonRoot::EnergyRoot ? CommonRoot::EnergyRoot.get() : CommonRoot::EffectRoot3D.get();
}

void GetEnergy::InitModel(EnergyGoSate state, tt::Vector3 startPos, Ball* targetBall, EnergyLogic& owner) {
  NeedReset = false;
  owner_ = &owner;
  InstantiateModel(Utils::Address::AddressAssetPath::Key(Utils::Address::AddressAssetPath::GetEnergyPath, {}));
  m_EnergyGoSate = state;
  if (state == EnergyGoSate::GoEnergySphere) AudioMgr::Play(kPickupSound);
  SetPos(startPos);
  SetLocalScale(tt::Vector3::one());
  m_TargBall = PoolHandle<Ball>(targetBall);
}

void GetEnergy::InstantiateSuccess(tt::GameObject* _obj) {
  EntityBase::InstantiateSuccess(_obj);
  m_ParticleSystem = _obj ? _obj->GetComponentInChildren<tt::ParticleSystem>(true) : nullptr;
  if (tt::ParticleSystem* ps = m_ParticleSystem.get()) {
    ps->Clear();
    ps->Play();
  }
}

void GetEnergy::Reset() {
  m_TargBall.reset();
  if (tt::ParticleSystem* ps = m_ParticleSystem.get()) ps->Stop(true, true);
  m_ParticleSystem = nullptr;
  // A pickup bound for a ball gets no value of its own, so one left from an earlier flight would
  // stay on the reused object.
  m_Value = 0;
  EntityBase::Reset();
}

bool GetEnergy::IsOutMap(tt::Vector3 p) const {
  // A position exactly on a limit still counts as inside.
  return p.y > kMapMaxY || p.y < kMapMinY || p.x > kMapMaxX || p.x < kMapMinX;
}

// The target is read anew on each call, so the pickup follows a ball that moves. Arrival only sets
// NeedReset; EnergyLogic::OnUpdate takes the pickup off its list on a later pass.
void GetEnergy::OnUpdate(float seconds) {
  if (NeedReset || !ModelReady || !gameObj() || !gameObj()->activeInHierarchy() || !owner_) return;
  tt::Vector3 target;
  Ball* ball = nullptr;
  if (m_EnergyGoSate == EnergyGoSate::GoEnergySphere) {
    target = owner_->m_EnergySphereShowPos();
  } else {
    ball = m_TargBall.get();
    // The ball it was sent to left the board (merged, hit, taken back by its
    // pool): the energy stays spent and nothing is changed or removed.
    if (!ball || ball->IsLeaving()) {
      NeedReset = true;
      return;
    }
    target = ball->m_MeshPos();
  }
  const float step = MoveSpeed * seconds;
  const tt::Vector3 pos = Pos();
  bool arrived = step >= tt::Vector3::Distance(pos, target);
  if (!arrived) {
    const tt::Vector3 next = tt::Vector3::MoveTowards(pos, target, step);
    SetPos(next);
    // At speed 10 a 16 ms tick moves 0.16: from 0.45 away the pickup ends 0.29 away, within
    // kArriveDistance, and counts as arrived in the same tick.
    arrived = tt::Vector3::Distance(next, target) <= kArriveDistance;
  }
  if (!arrived) return;
  if (m_EnergyGoSate == EnergyGoSate::GoEnergySphere) {
    owner_->AddEnergy(m_Value);
  } else {
    RandomSpecialBall();
  }
  NeedReset = true;
}

void GetEnergy::RandomSpecialBall() {
  Ball* target = m_TargBall.get();
  if (!target) return;
  const LevelContext& context = owner_->Context();
  int32_t id = 0;
  if (!owner_->DrawSpecialBall(id)) {
    // No kind to turn into: the ball stays what it was.
    target->SetBallState(BallState::BallIdle);
    return;
  }
  IBallBoard& balls = context.Balls();
  // The new ball takes over the value and mesh position of the target, so both are read before
  // RemoveBall.
  if (auto special = balls.CreateABall(id, target->m_Value)) {
    special->SetMeshPosition(target->m_MeshPos());
    special->AddPhysics();
    special->SetBallState(BallState::BallIdle);
    balls.AddActiveBall(special);
    owner_->CountSpecialFromEnergy();
  }
  balls.RemoveBall(target);
}

// ---- the meter -------------------------------------------------------------------

EnergyLogic::EnergyLogic(const LevelContext& context) : context_(context) { m_GetEnergys.reserve(16); }

EnergyLogic::~EnergyLogic() { ResetAllEnergy(); }

void EnergyLogic::ShowEnergySphere(tt::Transform* sphere) {
  m_NowEnergy = 0;
  specialsFromEnergy_ = 0;
  // The old sphere is destroyed only after the new one is built, and its destructor kills the
  // tweens on its transform. A tween started in the constructor would be lost when both share that
  // transform.
  m_EnergySphere = std::make_unique<EnergySphere>(sphere, *this);
}

bool EnergyLogic::MeterOn() const {
  // AddEnergy makes this test again on arrival, so a pickup that reaches the sphere after play has
  // stopped adds nothing.
  return context_.Play().IsRunning() && context_.Level().LevelID() >= LevelDataMgr::Instance().EnergyLevel;
}

// A merge passing 64 adds 64 + 512 = 576, which is 0.1125 of a meter.
void EnergyLogic::AddCompoundEnergy(int32_t energy) { AddEnergy(static_cast<float>(energy) + CompoundAdd); }

void EnergyLogic::AddEnergy(float energy) {
  if (!MeterOn()) return;
  // Not capped at m_MaxEnergy: the surplus counts towards the next meter.
  m_NowEnergy += energy;
  if (m_EnergySphere) m_EnergySphere->RefeshSlider(m_NowEnergy / m_MaxEnergy);
}

void EnergyLogic::RefeshSlider() {
  // Restarts the fill only when a whole meter is waiting, either left over from a larger gain or
  // kept because FullEnergy found no ball.
  if (m_EnergySphere && m_NowEnergy >= m_MaxEnergy) m_EnergySphere->RefeshSlider(m_NowEnergy / m_MaxEnergy);
}

tt::Vector3 EnergyLogic::m_EnergySphereShowPos() const {
  tt::Transform* t = m_EnergySphere ? m_EnergySphere->transform.get() : nullptr;
  if (!t) return {};
  // The camera z is negated, so -30 is passed as 30. Without a sphere the result is the origin.
  return RectTransformTool::UIToWorldPos(t, -CameraLogic::Instance().m_CameraZ());
}

std::shared_ptr<GetEnergy> EnergyLogic::NewPickup(GetEnergy::EnergyGoSate state, tt::Vector3 from, Ball* target) {
  auto pickup = PoolMgr::Get<GetEnergy>(::PoolType::GetEnergy);
  if (!pickup) return nullptr;
  pickup->InitModel(state, from, target, *this);
  m_GetEnergys.push_back(pickup);
  return pickup;
}

// The ball is looked for first, so a false result leaves the energy unspent for a later try. On
// success one meter comes off and the rest is shown: 6144 leaves 1024, a fill of 0.2.
bool EnergyLogic::FullEnergy() {
  Ball* ball = context_.Balls().GetNeedSpecialBall();
  if (!ball) return false;
  const tt::Vector3 at = m_EnergySphereShowPos();
  NewPickup(GetEnergy::EnergyGoSate::GoBall, at, ball);
  AudioMgr::Play(kFullSound);
  context_.Effects().PlayEffect(EffectType::eff_lightUpStar, at, tt::Quaternion::identity(), 1.0f);
  AudioMgr::Play(kFullSound2);
  m_NowEnergy -= m_MaxEnergy;
  if (m_EnergySphere) m_EnergySphere->RefeshSlider(m_NowEnergy / m_MaxEnergy);
  return true;
}

void EnergyLogic::AddDoubleHitEnergy(int32_t doubleCount) {
  // A count of 3 is the first that pays: 3 * 256 = 768, or 0.15 of a meter, added when the pickup
  // arrives.
  if (doubleCount <= 2 || !MeterOn()) return;
  if (auto pickup = NewPickup(GetEnergy::EnergyGoSate::GoEnergySphere, context_.Balls().LastCompoundPos(), nullptr))
    pickup->SetEnergyValue(static_cast<float>(doubleCount * m_DoubleHitScale));
}

void EnergyLogic::OnUpdate(int32_t, float ms) {
  // Going backwards lets an entry be erased without skipping another. A pickup added during the
  // loop lies beyond i and first moves on the next call.
  for (size_t i = m_GetEnergys.size(); i-- > 0;) {
    // Moved out first: an arrival may start a new pickup, which grows the list.
    std::shared_ptr<GetEnergy> pickup = m_GetEnergys[i];
    if (pickup->NeedReset) {
      m_GetEnergys.erase(m_GetEnergys.begin() + static_cast<std::ptrdiff_t>(i));
      PoolMgr::Reset(pickup);
      continue;
    }
    pickup->OnUpdate(ms * kSecondsPerMs);
  }
}

bool EnergyLogic::CheckStability() {
  if (m_GameWin) {
    // Once per bonus run, not every frame the board is polled.
    if (!loggedUnstable_) Log::Debug("False");
    loggedUnstable_ = true;
    return false;
  }
  // A pickup outside the map would hold up the game-over test, so it goes back to the pool here;
  // one dropped before it arrives hands nothing over.
  for (size_t i = m_GetEnergys.size(); i-- > 0;) {
    std::shared_ptr<GetEnergy> pickup = m_GetEnergys[i];
    if (!pickup->IsOutMap()) continue;
    m_GetEnergys.erase(m_GetEnergys.begin() + static_cast<std::ptrdiff_t>(i));
    PoolMgr::Reset(pickup);
  }
  return m_GetEnergys.empty();
}

void EnergyLogic::GameWinWithStep() {
  m_GameWin = true;
  loggedUnstable_ = false;
  // Counting from zero makes the first bonus ball wait a full interval.
  timer = 0;
}

void EnergyLogic::CreateEndStepEnergy(float ms) {
  if (!m_GameWin) return;
  // Levels up to FinalyBallLevel were paid their steps as score on the win.
  if (SystemDataMgr::Instance().FinalyBallLevel() >= context_.Level().LevelID()) {
    m_GameWin = false;
    context_.BonusRules().SetStep(0);
    return;
  }
  timer += ms;
  if (timer < Times) return;
  // When no step can be cut the bonus ends, and CheckStability goes back to judging by the
  // pickups.
  if (context_.BonusRules().WinCutStep()) {
    RandomSpecialBall();
    AudioMgr::RandomPlay(kWinSoundFirst, kWinSoundCount);
    context_.Scene().StartCutStep(static_cast<float>(m_ConstTimes));
  } else {
    m_GameWin = false;
  }
  // Only one interval comes off, so the surplus keeps the pace: 290 + 33 = 323 leaves 23. Each
  // call drops at most one ball; after a 900 ms frame the other two follow on the next calls.
  timer -= Times;
}

bool EnergyLogic::DrawSpecialBall(int32_t& id) const { return context_.Draws().RandomSpecialBallID(id); }

void EnergyLogic::RandomSpecialBall() {
  int32_t id = 0;
  if (!DrawSpecialBall(id)) return;
  const int32_t value = context_.Draws().RandomHoleBallValue();
  // A drawn value of zero or less is replaced by the fallback value.
  auto ball = context_.Balls().CreateABall(id, value > 0 ? value : LevelLogic::kFallbackBallValue);
  if (!ball) return;
  const float x = tt::Random::Range(RuningMap::LeftMargin, RuningMap::RightMargin);
  ball->SetMeshPosition({x, RuningMap::TopMargin, 0});
  ball->AddPhysics();
  ball->SetBallState(BallState::BallIdle);
  context_.Balls().AddActiveBall(ball);
}

// m_NowEnergy is left alone; ShowEnergySphere is what clears it. The destructor calls this too,
// because the pickups hold a plain pointer to this object.
void EnergyLogic::ResetAllEnergy() {
  for (size_t i = m_GetEnergys.size(); i-- > 0;) PoolMgr::Reset(m_GetEnergys[i]);
  m_GetEnergys.clear();
  m_GameWin = false;
  timer = 0;
}

}  // namespace game
