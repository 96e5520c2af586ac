// The dynamite, the star, the bottle, the gold ball and the trophy.
#include <exception>
#include <string>

#include "Frame/audio/AudioMgr.h"
#include "Frame/tables/TXTData.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/balls/BallBox.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/SpecialBall.h"

namespace game {

// ---- dynamite --------------------------------------------------------------------

void BombBall::InstantiateSuccess(tt::GameObject* _obj) {
  // The base call looks up the row of the ball's value and reaches SetAttackRadius below, so the
  // marker already has its size when it is hidden here until BeAttack.
  SpecialBall::InstantiateSuccess(_obj);
  ShowMarker(false);
  ShowFuse(false);
}

void BombBall::SetAttackRadius(const TXTData::TBalls& row) {
  m_AttackRadiu = row.BombRange;
  // The marker is a unit disc under the ball: sized so it shows the blast's reach
  // on the board, whatever size the ball itself is drawn at.
  if (UnitBehaviour* ub = unitBehaviour())
    if (tt::GameObject* marker = ub->m_Effect.get()) {
      // Dividing by the ball's scale cancels it out: a radius of 3 on a ball scaled 1.5 gives a
      // local scale of 2. A scale of zero or less counts as 1, which keeps the division defined.
      const float ballScale = LocalScale().x > 0 ? LocalScale().x : 1;
      const float s = m_AttackRadiu / ballScale;
      marker->transform()->setLocalScale({s, s, s});
    }
}

void BombBall::ShowMarker(bool on) {
  if (UnitBehaviour* ub = unitBehaviour())
    if (tt::GameObject* marker = ub->m_Effect.get()) marker->SetActive(on);
}

void BombBall::ShowFuse(bool on) {
  UnitBehaviour* ub = unitBehaviour();
  tt::ParticleSystem* sparks = ub ? ub->m_ParticleSystem.get() : nullptr;
  if (!sparks) return;
  sparks->gameObject()->SetActive(on);
  if (on) {
    // Sparks left from an earlier burn are dropped, so the fuse starts from nothing.
    sparks->Clear();
    sparks->Play();
  }
}

void BombBall::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  if (GoingOff()) return;
  SpecialBall::BeAttack(_attacker, _attackValue);
  ShowFuse(true);
  AudioMgr::Play(30099);
  SetFSMState(BallState::Activite);
  ShowMarker(true);
}

void BombBall::UpdateActive(float _millisecond) {
  SpecialBall::UpdateActive(_millisecond);
  // The wait adds up call by call: at 25 ms a call, the 32nd reaches 800 and moves on to
  // BallWaitReset, where another 400 ms pass before the blast.
  WaitResetAfter(IntervalTimes);
}

void BombBall::UpdateWaitReset(float _millisecond) {
  SpecialBall::UpdateWaitReset(_millisecond);
  if (resetTimer < ResetTimes) return;
  const tt::Vector3 pos = m_MeshPos();
  LeaveMergedBall();
  // Hits come first, then the push. Each collects its own targets, so whatever the hits took off
  // the board is not pushed.
  ScopeAttack(pos);
  Context().Scene().ShakeCamera(kShakeSeconds, kShakeStrength, kShakeVibrato, kShakeRandomness);
  PlayEffect(EffectType::eff_TNT_plus, pos, tt::Quaternion::identity(), kEffectSeconds);
  ResetSpecialBall();
}

void BombBall::Reset() {
  // Both helpers reach the model through unitBehaviour(), so they run before the base Reset.
  ShowMarker(false);
  ShowFuse(false);
  SpecialBall::Reset();
}

// ---- star ------------------------------------------------------------------------

void StarBall::SetAttackRadius(const TXTData::TBalls& row) { m_AttackRadiu = row.StarRange; }

void StarBall::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  if (GoingOff()) return;
  // The state changes before the shared part runs, so a BeAttack that comes back during it stops
  // at the guard.
  SetFSMState(BallState::Activite);
  SpecialBall::BeAttack(_attacker, _attackValue);
  AudioMgr::Play(30106);
}

void StarBall::UpdateActive(float _millisecond) {
  SpecialBall::UpdateActive(_millisecond);
  WaitResetAfter(ActiveTimes);
}

void StarBall::UpdateWaitReset(float _millisecond) {
  SpecialBall::UpdateWaitReset(_millisecond);
  if (resetTimer < ResetTimes) return;
  const tt::Vector3 pos = m_MeshPos();
  // Only hits, no push. The merged ball is made after this, so the star never doubles the ball it
  // leaves behind.
  HPAttack(pos, m_AttackRadiu);
  PlayEffect(EffectType::eff_lightUpStar, pos, tt::Quaternion::identity(), kEffectSeconds);
  ResetSpecialBall();
  // Compound, m_Value and the position are still read here, after the removal call, so RemoveBall
  // must not reset the ball on the spot.
  LeaveMergedBall();
}

// ---- bottle ----------------------------------------------------------------------

namespace {
// The bottle's partners, taken before its copies join the same box.
std::vector<PoolHandle<Ball>>& PartnerScratch() {
  // One list serves all bottles, and Spread walks it by reference while making balls, so a second
  // Spread must not start inside that loop.
  static std::vector<PoolHandle<Ball>> partners = [] {
    std::vector<PoolHandle<Ball>> v;
    v.reserve(64);
    return v;
  }();
  return partners;
}
}  // namespace

// Called from SpecialBall::ReadyScratch, so the list is allocated before play and not at the first
// spread.
void BottleBall::ReadyPartners() { PartnerScratch(); }

void BottleBall::InitModel(int32_t _ballValue, int32_t _id) {
  SpecialBall::InitModel(_ballValue, _id);
  m_Count = 0;
}

void BottleBall::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  if (GoingOff()) return;
  SetFSMState(BallState::Activite);
  SpecialBall::BeAttack(_attacker, _attackValue);
  activeTimer = 0;
  AudioMgr::Play(30096);
}

void BottleBall::UpdateActive(float _millisecond) {
  SpecialBall::UpdateActive(_millisecond);
  // WaitResetAfter is not used here because Spread changes the state itself.
  if (activeTimer < IntervalTimes) return;
  PlayBombEffect();
  Spread();
}

void BottleBall::Spread() {
  IBallBoard& board = Context().Balls();
  auto& partners = PartnerScratch();
  partners.clear();
  if (BallBox* box = board.GetBallBox(m_Value))
    for (const auto& b : box->GetAllActiveBall()) partners.emplace_back(b.get());
  // Counts the whole box before the filter below, the bottle included, so 1 means it had no
  // partner. UpdateWaitReset decides by this number.
  m_Count = static_cast<int32_t>(partners.size());
  // Must come before the loop: the bottle can be in its own list, and in BallWaitReset it fails
  // both halves of the state test.
  SetFSMState(BallState::BallWaitReset);
  const tt::Vector3 from = m_MeshPos();
  for (size_t i = 0; i < partners.size(); ++i) {
    Ball* partner = partners[i].get();
    // Making copies can change the board, so each handle is checked again when its turn comes.
    if (!partner || partner->IsLeaving()) continue;
    const BallState st = partner->State();
    // Idle balls and freshly merged ones get a copy; those already in a merge, as mover or
    // partner, are passed over.
    if (!((partner != this && st == BallState::BallIdle) || st == BallState::CompoundBall)) continue;
    auto copy = board.CreateABall(m_Value);
    if (!copy) continue;
    board.AddActiveBall(copy);
    copy->SetMeshPosition(from);
    copy->FlyByBuffer = true;
    // The detour point is the offset itself, not added to where the bottle is.
    copy->BufferMiddlePos = (partner->m_MeshPos() - from) / 4 - tt::Vector3{0, 0, kDetourDepth};
    // Copy and partner have equal value, so each pair doubles: a bottle of 4 with three idle 4s
    // sends three copies, for three 8s. With the bottle at (2, 0, 0) and a partner at (6, 4, 0),
    // the detour point is (1, 1, -3).
    copy->CompoundTo(partner);
  }
  // Drops the handles but keeps the capacity for the next spread.
  partners.clear();
}

void BottleBall::UpdateWaitReset(float _millisecond) {
  SpecialBall::UpdateWaitReset(_millisecond);
  if (resetTimer < ResetTimes) return;
  const tt::Vector3 pos = m_MeshPos();
  // A throw while making the ball or the effect is logged and the removal below still runs;
  // otherwise the bottle would stay and try again on the next call.
  try {
    if (Compound) {
      if (m_Count == 1) {
        // Nothing of its value to spread into: the bottle itself grows.
        IBallBoard& board = Context().Balls();
        // Made with the bottle's own m_ID, so the kind stays: a lone bottle of 8 becomes a bottle
        // of 16. The other branch goes through CreateCompoundBall.
        if (auto bottle = board.CreateABall(m_ID, tt::Mathf::SaturatingMul(2, m_Value))) {
          bottle->AddPhysics();
          board.AddActiveBall(bottle);
          bottle->SetMeshPosition({pos.x, pos.y, 0});
          bottle->SetBallState(BallState::BallIdle);
          bottle->CheckTargetBall(true);
        }
      } else {
        CreateCompoundBall(tt::Mathf::SaturatingMul(2, m_Value), pos);
      }
    }
    PlayEffect(EffectType::eff_bottle_bomb, pos, tt::Quaternion::identity(), kEffectSeconds);
  } catch (const std::exception& e) {
    Log::DebugError(e.what());
  }
  ResetSpecialBall();
}

// ---- gold ------------------------------------------------------------------------

void GoldBall::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  // Activite alone is enough to test, since this kind is removed from there and does not pass
  // through BallWaitReset.
  if (m_BallFSMState == BallState::Activite) return;
  SetFSMState(BallState::Activite);
  SpecialBall::BeAttack(_attacker, _attackValue);
  AudioMgr::Play(30098);
  LeaveMergedBall();
}

// No timer: the first update after going off removes the ball.
void GoldBall::UpdateActive(float) { ResetSpecialBall(); }

// ---- trophy ----------------------------------------------------------------------

void TrophyBall::InstantiateSuccess(tt::GameObject* _obj) {
  SpecialBall::InstantiateSuccess(_obj);
  const int32_t id = BallDataMgr::Get().GetIDByValue(m_Value);
  // Only logs a value without an id or a table row; the ball stays in play.
  if (id < 0 || !BallDataMgr::Get().FindByValue(m_Value)) Log::DebugError(std::to_string(m_ID));
}

bool TrophyBall::ISDied() const {
  // Counts as died from the moment it goes off, not only once it is removed.
  switch (m_BallFSMState) {
    case BallState::Activite:
    case BallState::BallWaitReset:
    case BallState::Reset: return true;
    default: return false;
  }
}

void TrophyBall::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  if (GoingOff()) return;
  SetBallState(BallState::Activite);
  SpecialBall::BeAttack(_attacker, _attackValue);
  LeaveMergedBall();
  // Removed at once only when CheckTargetBall returns false; otherwise the trophy outlives this
  // call.
  if (!CheckTargetBall(false)) ResetSpecialBall();
}

}  // namespace game
