/*
 * Runs a level's balls from dealing to combos: CreateNextBall fills the pipeline slot and moves
 * the waiting ball to the drop row, UndoBall releases it into the BallBox of its value, and
 * StartDoubleHit counts the merges that follow. OnUpdate_Entitys drives the aim guide, the drop
 * cool-down, the waiting balls, the boxes and the combo timer. Balls are made by CreateABall,
 * which notes them in m_OwnedBalls so that ResetAllBalls can also give back those that no box or
 * slot holds. StartDeal has to run before a drop, since until then there is no current ball.
 */
#include "game/balls/BallLogic.h"

#include <algorithm>
#include <string>

#include "Frame/app/AppConstant.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/pools/PoolMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/balls/Ball.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/HelpBall.h"
#include "game/rules/HitSorceDataMgr.h"

namespace game {

namespace {

constexpr float kBoardLeft = -4.4f;
constexpr float kBoardRight = 4.4f;
constexpr float kDropRowY = 5.5f;
constexpr int32_t kStepItem = 11006;  // ItemType::Step: extra balls, not a ball

::PoolType PoolOfBallId(int32_t id) {
  // Numbered balls and unknown ids share the common pool. CreateABall relies on this: a pool other
  // than CommonBall means a special kind, which may fall back to a numbered ball.
  switch (id) {
    case 11001: return ::PoolType::BombBall;
    case 11002: return ::PoolType::MissileBall;
    case 11003: return ::PoolType::StarBall;
    case 11004: return ::PoolType::BottleBall;
    case 11005: return ::PoolType::GoldBall;
    case 12010: return ::PoolType::TrophyBall;
    default: return ::PoolType::CommonBall;
  }
}

}  // namespace

// Doubles from the smallest value and counts the steps: 16 is reached after 2, 4 and 8, so its
// index is 3. A value between two powers, such as 6, or above the largest gives -1.
int32_t BallBoxIndex(int32_t value) {
  int32_t index = 0;
  for (int32_t v = kMinBallValue; v <= kMaxBallValue; v *= 2, ++index)
    if (v == value) return index;
  return -1;
}

// The boxes must stay in rising value order, because GetBallBox uses BallBoxIndex as the position
// in this array and GetNeedSpecialBall stops after the low ones.
BallLogic::BallLogic(const LevelContext& context)
    : context_(context),
      m_AllActiveBalls{BallBox(2),   BallBox(4),   BallBox(8),   BallBox(16),   BallBox(32),  BallBox(64),
                       BallBox(128), BallBox(256), BallBox(512), BallBox(1024), BallBox(2048)} {
  m_CheckBalls.reserve(128);
  m_OwnedBalls.reserve(128);
  Ball::ReserveQueries();
  // One help line serves the logic's whole life: ResetAllBalls leaves it out of its pool and the
  // destructor gives it back. It may be null, so each use checks it.
  m_HelpLine = PoolMgr::Get<HelpLine>(::PoolType::HelpLine);
  if (m_HelpLine) m_HelpLine->Create();
}

BallLogic::~BallLogic() {
  ResetAllBalls();
  if (m_HelpLine) PoolMgr::Reset(m_HelpLine);
}

// The context gets pointers to this object and to its member forObstacles_, so they hold only as
// long as this logic lives.
void BallLogic::ProvideTo(LevelContext& c) {
  c.balls = this;
  c.pipeline = this;
  c.obstacleBalls = &forObstacles_;
}

void BallLogic::ResetEntity() { Log::DebugError("BallLogic.ResetEntity is not implemented"); }

int32_t BallLogic::EntityLoadProgress() {
  Log::DebugError("BallLogic.EntityLoadProgress is not implemented");
  return 0;
}

BallBox* BallLogic::GetBallBox(int32_t value) {
  const int32_t i = BallBoxIndex(value);
  return i < 0 ? nullptr : &m_AllActiveBalls[static_cast<size_t>(i)];
}

const BallBox* BallLogic::GetBallBox(int32_t value) const {
  const int32_t i = BallBoxIndex(value);
  return i < 0 ? nullptr : &m_AllActiveBalls[static_cast<size_t>(i)];
}

int32_t BallLogic::BallCount() const {
  int32_t n = 0;
  for (const auto& box : m_AllActiveBalls) n += static_cast<int32_t>(box.GetAllActiveBall().size());
  return n;
}

// ---- level flow ----------------------------------------------------------------

bool BallLogic::LoadComplete() const {
  return std::all_of(m_AllActiveBalls.begin(), m_AllActiveBalls.end(), [](const BallBox& b) { return b.LoadComplete(); });
}

void BallLogic::Active() {
  for (auto& box : m_AllActiveBalls) box.Active();
}

// The first call only fills the pipeline slot; the second moves that ball to the drop row and
// deals another behind it. The drop position is set beforehand because the second call uses it as
// the ball's end position.
void BallLogic::StartDeal() {
  JUserDataMgr::Instance().CopyData();
  m_CurrentBallPos = {0, kDropRowY, 0};
  CreateNextBall(true);
  CreateNextBall(false);
}

void BallLogic::OnUpdate_Entitys(float ms) {
  UpdateHelp();
  // Time counts only while the HUD exists, so the HUD is told when dropping is allowed again. At
  // 16 ms per update the 500 ms are over on the 32nd update, at 512 ms.
  if (!canDrop && context_.Drop().HudExists()) {
    cdtimer += ms;
    if (cdtimer >= CDTimes) {
      canDrop = true;
      cdtimer = 0;
      context_.Drop().SetCanDrop(true);
    }
  }
  if (m_CurrentBall) m_CurrentBall->UpdateState(ms);
  if (m_NextBall) m_NextBall->UpdateState(ms);
  for (auto& box : m_AllActiveBalls) box.UpdateCollision(ms);
  UpdateDoubleHit(ms);
}

void BallLogic::OnPhysicsStep() {
  for (auto& box : m_AllActiveBalls) box.OnPhysicsStep();
}

void BallLogic::CreateNextBall(bool first) {
  if (!first) {
    AudioMgr::Play(30011);
    // Must come before the new deal below, which overwrites m_NextBall. If no ball was waiting,
    // the drop row is left empty.
    m_CurrentBall = std::move(m_NextBall);
    m_NextBall.reset();
    if (m_CurrentBall) {
      m_CurrentBall->RemovePhysics();
      m_CurrentBall->SetMeshPosition(m_NextBallPos);
      m_CurrentBall->m_EndPos = m_CurrentBallPos;
      m_CurrentBall->SetFSMState(BallState::BallOutPipeline);
      if (m_HelpLine) m_HelpLine->Hide();
      // The help ball shows the id and value of one current ball, so the old one goes back to its
      // pool before another is fetched for the new ball.
      ReturnHelpBall();
      m_HelpBall = PoolMgr::Get<HelpBall>(::PoolType::HelpBall);
      if (m_HelpBall) {
        m_HelpBall->SetContext(&context_);
        m_HelpBall->InitModel(m_CurrentBall->m_ID, m_CurrentBall->m_Value);
      }
    }
  }
  // The rules deal a value even when a prepared ball follows; the prepared id then decides the
  // kind and this value its number. A prepared step item is no ball, so an ordinary one is made
  // from the value.
  const int32_t value = context_.BallRules().DealBallValue();
  int32_t id = 0;
  if (context_.Prepared().SubPrePareBall(id) && id != kStepItem)
    m_NextBall = CreateABall(id, value);
  else
    m_NextBall = CreateABall(value);
  if (!m_NextBall) return;
  m_NextBall->RemovePhysics();
  // Starts two units above its slot, at y 9.2 with the default slot at 7.2, and has the slot as
  // its end position.
  m_NextBall->SetMeshPosition(m_NextBallPos + tt::Vector3{0, 2, 0});
  m_NextBall->m_EndPos = m_NextBallPos;
  m_NextBall->SetFSMState(BallState::BallReadyPipeline);
}

bool BallLogic::UpdateCurrentBallPos(float offsetX) {
  if (!m_CurrentBall) return false;
  m_CurrentBall->SetFSMState(BallState::BallReadyDown);
  return m_CurrentBall->UpdatePos(offsetX);
}

void BallLogic::ResetBallStartPos() {
  if (m_CurrentBall) m_CurrentBall->ResetStartPos();
}

void BallLogic::UndoBall() {
  context_.Scene().PipelineAnimation();
  if (context_.Level().LevelID() == 1) context_.Drop().DisposeFingerGuide();
  // The cool-down starts on every release, even when no ball is there or CutStep refuses the drop.
  canDrop = false;
  cdtimer = 0;  // the cool-down runs from this release
  if (m_HelpLine) m_HelpLine->Hide();
  ReturnHelpBall();
  // Without a ball at the drop row a release drops nothing and spends no step.
  if (!m_CurrentBall) return;
  if (context_.BallRules().CutStep()) {
    AudioMgr::RandomPlay(30003, 3);
    if (context_.Drop().HudExists()) context_.Drop().SetCanDrop(false);
    // The x found here becomes the place of the ball dealt next, so it is that ball's radius that
    // must fit between the walls. With a radius of 0.5, x stays within -3.9 and 3.9. The dropped
    // ball itself is not moved by it.
    const float r = m_NextBall ? m_NextBall->m_BallRadiu() : m_CurrentBall->m_BallRadiu();
    float x = m_CurrentBall->m_MeshPos().x + tt::Random::Range(-kDropJitter, kDropJitter);
    x = std::clamp(x, r + kBoardLeft, kBoardRight - r);
    m_CurrentBallPos = {x, kDropRowY, 0};
    // Keeps a reference of its own while the ball goes to its box. CreateNextBall replaces
    // m_CurrentBall, so the release has to be finished before that call.
    BallPtr dropped = m_CurrentBall;
    dropped->SetFSMState(BallState::BallIdle);
    AddActiveBall(dropped);
    dropped->AddPhysics();
    dropped->AddForce();
    context_.BallObstacles().AddHole();
    CreateNextBall(false);
  }
  // Checked whether or not a ball was just dropped. After a drop CreateNextBall has already
  // refilled the slot, so when no extra balls are offered the waiting ball has to be given back
  // here.
  if (context_.Level().StepsLeft() <= 0) {
    context_.Flow().EnterLastStep();
    if (context_.BallRules().ExtraBallsOffered()) {
      AudioMgr::RandomPlay(30003, 3);
    } else {
      ReturnToPool(m_NextBall);
    }
  }
}

bool BallLogic::CheckStability() const {
  return std::all_of(m_AllActiveBalls.begin(), m_AllActiveBalls.end(),
                     [](const BallBox& b) { return b.CheckStability(); });
}

// Only hides by scale: the balls keep their slots, and ShowHelpBall brings the same objects back.
// WinHideHelp, in contrast, returns them to their pools.
void BallLogic::HideBall() {
  if (m_CurrentBall) m_CurrentBall->ScaleHide();
  if (m_NextBall) m_NextBall->ScaleHide();
  if (m_HelpBall) m_HelpBall->ScaleHide();
  if (m_HelpLine) m_HelpLine->ScaleHide();
}

void BallLogic::ShowHelpBall() {
  if (m_CurrentBall) m_CurrentBall->ScaleShow(1);
  if (m_NextBall) m_NextBall->DoResetScale(1);
  if (m_HelpBall) m_HelpBall->ScaleShow();
  if (m_HelpLine) m_HelpLine->ScaleShow();
}

void BallLogic::WinHideHelp() {
  ReturnToPool(m_CurrentBall);
  ReturnToPool(m_NextBall);
  ReturnHelpBall();
  if (m_HelpLine) m_HelpLine->Hide();
}

// The boxes and the two slots go first. The sweep over m_OwnedBalls then touches only entries that
// are still Current, so a ball given back above is not returned twice. Combo and special counts
// start from zero afterwards, without paying out a running combo.
void BallLogic::ResetAllBalls() {
  for (auto& box : m_AllActiveBalls) box.ResetAllBalls();
  ReturnToPool(m_CurrentBall);
  ReturnToPool(m_NextBall);
  // Balls still waiting off the board (their holder may be torn down later, or
  // may have dropped them): nothing of the level stays out.
  for (size_t i = 0; i < m_OwnedBalls.size(); ++i)
    if (m_OwnedBalls[i].Current()) PoolMgr::Reset(m_OwnedBalls[i].ball);
  m_OwnedBalls.clear();
  ReturnHelpBall();
  m_DoubleHit = 0;
  m_StartDoubleHit = false;
  m_DoubleHitTimes = 0;
  specialCounts_ = {};
}

// Takes the pointer by reference and clears it, so a slot never keeps a ball that its pool may
// hand out again.
void BallLogic::ReturnToPool(BallPtr& ball) {
  if (!ball) return;
  PoolMgr::Reset(ball);
  ball.reset();
}

// The generation matters because pools reuse objects: a ball returned and handed out again is
// active once more, but belongs to a newer entry. Without the check an old entry would pass for a
// ball still out.
bool BallLogic::OwnedBall::Current() const {
  return ball && ball->IsActive() && !ball->IsDisposed() && ball->PoolGeneration() == generation;
}

void BallLogic::Own(const BallPtr& ball) {
  // Drop the entries of balls given back since; the pool holds those now.
  for (size_t i = m_OwnedBalls.size(); i-- > 0;) {
    if (m_OwnedBalls[i].Current()) continue;
    // Fills the gap with the last entry instead of shifting the rest. As the loop runs from the
    // back, that entry has already been checked; the test on i avoids moving an entry onto itself.
    if (i + 1 != m_OwnedBalls.size()) m_OwnedBalls[i] = std::move(m_OwnedBalls.back());
    m_OwnedBalls.pop_back();
  }
  m_OwnedBalls.push_back({ball, ball->PoolGeneration()});
}

void BallLogic::ReturnHelpBall() {
  if (!m_HelpBall) return;
  PoolMgr::Reset(m_HelpBall);
  m_HelpBall.reset();
}

// ---- aim guide -------------------------------------------------------------------

void BallLogic::UpdateHelp() {
  // The guide follows only a ball in the BallReadyDown state, which UpdateCurrentBallPos sets. In
  // other states the help ball stays where it was.
  if (!context_.Play().IsRunning() || !m_HelpBall || !m_CurrentBall) return;
  if (m_CurrentBall->State() != BallState::BallReadyDown) return;
  Ball& cur = *m_CurrentBall;
  const tt::Vector3 body = cur.m_MeshPos();
  if (m_HelpLine) m_HelpLine->SetPosition(cur.Pos());
  const float r = cur.m_BallRadiu();
  const uint32_t mask = (1u << AppLayers::Entity) | (1u << AppLayers::Default) | (1u << AppLayers::Chain);
  tt::RaycastHit hit;
  // A ball pushed against a wall touches it: cast a hair narrower, so the wall
  // beside the ball is not taken for what lies below it.
  if (!tt::Physics::SphereCast(body + tt::Vector3{0, 2 * r, 0}, r - kGuideSkin, tt::Vector3::down(), hit,
                               kGuideCastDistance, mask, tt::QueryTriggerInteraction::Ignore))
    return;
  // Centre of the ball when resting on the hit point, plus a small gap: a hit at y -3 with radius
  // 0.5 gives -2.4. The cast starts above the ball and may hit higher than its centre, so the
  // minimum keeps the line's length from going negative.
  const float landY = std::min(hit.point.y + r + kGuideGap, body.y);
  m_HelpBall->SetPosition({body.x, landY, hit.point.z});
  if (m_HelpLine) m_HelpLine->SetPosAndScale(cur.LocalScale().x, body.y - landY);
}

// ---- combos ----------------------------------------------------------------------

void BallLogic::StartDoubleHit(tt::Vector3 pos, int32_t ballValue, int32_t score, bool addEnergy) {
  // Each merge restarts the 1000 ms window and raises the count before the bonus is looked up, so
  // a lone merge asks for the bonus of 1. Merges at 0, 600 and 1400 ms form one combo of three,
  // which UpdateDoubleHit closes at about 2400 ms.
  m_StartDoubleHit = true;
  m_DoubleHitTimes = _DoubleHitTimes;
  m_LastCompoundPos = pos;
  m_DoubleHit += 1;
  // Without addEnergy the merge still counts for the combo, its score and the energy paid when the
  // combo ends.
  if (addEnergy) context_.Energy().AddCompoundEnergy(ballValue);
  const int32_t bonus = HitSorceDataMgr::Instance().GetScoreByHit(m_DoubleHit);
  context_.BallRules().AddScore(score);
  context_.BallRules().AddScore(bonus);
  context_.Points().ShowPoints(pos, score + bonus, m_DoubleHit);
}

void BallLogic::SpecialWentOff(int32_t ballType) {
  if (const int kind = SpecialBallCounts::Index(ballType); kind >= 0) ++specialCounts_.setOff[kind];
}

void BallLogic::UpdateDoubleHit(float ms) {
  if (!m_StartDoubleHit) return;
  m_DoubleHitTimes -= ms;
  if (m_DoubleHitTimes > 0) return;
  // Energy and banner need the final count, so it is cleared only after both calls. The energy is
  // added even if the game is no longer running; the banner is not.
  context_.Energy().AddDoubleHitEnergy(m_DoubleHit);
  DoubleHifVfxPlay(m_DoubleHit);
  m_DoubleHit = 0;
  m_StartDoubleHit = false;
}

void BallLogic::DoubleHitCelebration(int32_t n, int32_t& bannerId, int32_t& soundId) {
  // Both ids are cleared first, so a count below two leaves them 0 and DoubleHifVfxPlay shows
  // nothing. Counts of six and more get their own banner but share the sound of five.
  bannerId = soundId = 0;
  switch (n) {
    case 0:
    case 1: return;
    case 2: bannerId = 15001; soundId = 30071; return;
    case 3: bannerId = 15004; soundId = 30072; return;
    case 4: bannerId = 15005; soundId = 30073; return;
    case 5: bannerId = 15003; soundId = 30074; return;
    default:
      if (n < 0) return;
      bannerId = 15000;
      soundId = 30074;
      return;
  }
}

void BallLogic::DoubleHifVfxPlay(int32_t n) {
  if (!context_.Play().IsRunning()) return;
  int32_t banner = 0, sound = 0;
  DoubleHitCelebration(n, banner, sound);
  if (!banner) return;
  context_.Effects().ShowBanner(banner, tt::Vector3::zero(), kBannerSeconds);
  AudioMgr::Play(sound);
}

// ---- board -----------------------------------------------------------------------

Ball* BallLogic::GetNeedSpecialBall() {
  // Gathers candidates from the lowest values up. With Max64 at 6 the loop breaks on reaching the
  // sixth box, so only 2 to 32 are looked at, and it ends sooner once three boxes with an idle
  // ball were found.
  m_CheckBalls.clear();
  _count = 0;
  _max = 0;
  for (auto& box : m_AllActiveBalls) {
    _max += 1;
    if (_max >= Max64) break;
    if (!box.HasIdleBall()) continue;
    for (const auto& b : box.GetAllActiveBall()) m_CheckBalls.push_back(b.get());
    _count += 1;
    if (_count >= Count) break;
  }
  // HasIdleBall vouches for a box, not for each ball in it, so special, moving and leaving balls
  // are taken out here. Going backwards keeps the remaining indexes right while erasing.
  for (size_t i = m_CheckBalls.size(); i-- > 0;) {
    Ball* b = m_CheckBalls[i];
    if (IsSpecialKind(b->m_BallType) || b->State() != BallState::BallIdle || b->IsLeaving())
      m_CheckBalls.erase(m_CheckBalls.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (m_CheckBalls.empty()) return nullptr;
  Ball* pick = m_CheckBalls[static_cast<size_t>(tt::Random::Range(0, static_cast<int>(m_CheckBalls.size())))];
  m_CheckBalls.clear();
  // Marks the pick as changing; as it is no longer BallIdle, a second call will not choose it
  // again.
  pick->SetBallState(BallState::ISChange);
  return pick;
}

Ball* BallLogic::ChangeValue(Ball* ball, int32_t value) {
  // A null or leaving ball is refused before anything on the board changes.
  if (!ball || ball->IsLeaving()) return nullptr;
  const tt::Vector3 pos = ball->m_MeshPos();
  RemoveBall(ball);
  // A numbered ball takes the id that belongs to the new value, while a special ball keeps its id
  // and changes only its value.
  const int32_t id = IsNumberType(ball->m_BallType) ? BallDataMgr::Get().GetIDByValue(value) : ball->m_ID;
  BallPtr created = CreateABall(id, value);
  if (!created) return nullptr;
  created->SetMeshPosition(pos);
  created->SetBallState(BallState::BallIdle);
  created->AddPhysics();
  created->CheckTargetBall(false);
  AddActiveBall(created);
  context_.Effects().PlayEffect(EffectType::eff_heqiu, pos, tt::Quaternion::identity(), Ball::kEffectSeconds);
  return created.get();
}

Ball* BallLogic::GetRandomBall() const {
  // Draws one number over all balls and walks the boxes with it. With box sizes 3, 0 and 4, a pick
  // of 4 becomes 1 after the first box and selects the second ball of the third.
  const int32_t n = BallCount();
  if (n == 0) return nullptr;
  int32_t pick = tt::Random::Range(0, n);
  for (const auto& box : m_AllActiveBalls) {
    const auto& balls = box.GetAllActiveBall();
    if (pick < static_cast<int32_t>(balls.size())) return balls[static_cast<size_t>(pick)].get();
    pick -= static_cast<int32_t>(balls.size());
  }
  return nullptr;
}

BallLogic::BallPtr BallLogic::CreateABall(int32_t value) {
  return CreateABall(BallDataMgr::Get().GetIDByValue(value), value);
}

BallLogic::BallPtr BallLogic::CreateABall(int32_t id, int32_t value) {
  const BallDataMgr& data = BallDataMgr::Get();
  // Values above the largest ball are capped, so the result still has a box.
  int32_t v = std::min(value, kMaxBallValue);
  if (id == -1) {
    Log::Warning("______  Id 為-1了 值為： " + std::to_string(v));
    id = data.GetIDByValue(v);
  }
  float scale = data.GetScaleByValue(v);
  if (scale <= 0) {
    // No usable row for this value: the nearest smaller ball in the table.
    const int32_t nearest = data.NearestValue(v);
    Log::Warning("no ball row for value " + std::to_string(v) + ", using " + std::to_string(nearest));
    if (nearest > 0) {
      // Only a numbered id follows the value down to the nearest row; a special ball stays its
      // kind. With an empty table nearest is 0, v is kept and SafeScaleByValue supplies the
      // default size.
      if (IsNumberType(id)) id = data.GetIDByValue(nearest);
      v = nearest;
    }
    scale = data.SafeScaleByValue(v);
  }
  const ::PoolType pool = PoolOfBallId(id);
  BallPtr ball = PoolMgr::Get<Ball>(pool);
  if (!ball && pool != ::PoolType::CommonBall) {
    // That special kind is not in the game: a numbered ball of the value instead.
    id = data.GetIDByValue(v);
    ball = PoolMgr::Get<Ball>(::PoolType::CommonBall);
  }
  if (!ball) return nullptr;
  // Counted after the fallback, when id names the ball really made, so a special ball replaced by
  // a numbered one does not count as created.
  if (const int kind = SpecialBallCounts::Index(id); kind >= 0) ++specialCounts_.created[kind];
  Own(ball);
  ball->SetContext(&context_);
  // The scale is the diameter: a table scale of 1.2 at a level scale of 0.9 gives 1.08 and a
  // radius of 0.54.
  const float s = scale * context_.Level().BallScale();
  ball->SetLocalScale({s, s, s});
  ball->Setm_BallRadiu(s * 0.5f);
  ball->RemovePhysics();
  ball->InitModel(v, id);
  return ball;
}

void BallLogic::AddActiveBall(const BallPtr& ball) {
  if (!ball) return;
  // The box is chosen by m_Value here and again in RemoveBall, so the value must not change while
  // a ball sits in a box. ChangeValue therefore removes the ball and adds a new one.
  BallBox* box = GetBallBox(ball->m_Value);
  if (!box) {
    Log::Warning("No _ball Vlaue : " + std::to_string(ball->m_Value));
    return;
  }
  box->AddBall(ball);
  context_.Energy().RefeshSlider();
}

void BallLogic::RemoveBall(Ball* ball) {
  if (!ball) return;
  if (BallBox* box = GetBallBox(ball->m_Value))
    box->RemoveBall(ball);
  else
    Log::DebugError("不存在的Ball");
  context_.BallObstacles().RemoveSceneEntityObs(ball);
}

// ---- what obstacles ask -----------------------------------------------------------

namespace {
// Obstacles pass plain entities. For null or anything that is not a ball this gives null, and the
// methods below then do nothing or answer 0.
Ball* AsBall(EntityPhysic* e) { return dynamic_cast<Ball*>(e); }
const Ball* AsBall(const EntityPhysic* e) { return dynamic_cast<const Ball*>(e); }
}  // namespace

EntityPhysic* BallsForObstacles::CreateABall(int32_t _id, int32_t _value) {
  // The logic keeps the ball until it is back in its pool (see BallLogic::Own).
  return balls_.CreateABall(_id, _value).get();
}

void BallsForObstacles::AddActiveBall(EntityPhysic* e) {
  // The boxes store shared pointers, so the raw handle is turned back into one that shares
  // ownership with the entry in m_OwnedBalls.
  if (Ball* ball = AsBall(e)) balls_.AddActiveBall(std::static_pointer_cast<Ball>(ball->shared_from_this()));
}

void BallsForObstacles::SetBallIdle(EntityPhysic* e) {
  if (Ball* ball = AsBall(e)) ball->SetBallState(BallState::BallIdle);
}

void BallsForObstacles::CheckTargetBall(EntityPhysic* e, bool _isTrophy) {
  if (Ball* ball = AsBall(e)) ball->CheckTargetBall(_isTrophy);
}

void BallsForObstacles::ChangeValue(EntityPhysic* e, int32_t _value) {
  if (Ball* ball = AsBall(e)) balls_.ChangeValue(ball, _value);
}

int32_t BallsForObstacles::BallTypeOf(const EntityPhysic* e) const {
  const Ball* ball = AsBall(e);
  return ball ? ball->m_BallType : 0;
}

int32_t BallsForObstacles::BallValueOf(const EntityPhysic* e) const {
  const Ball* ball = AsBall(e);
  return ball ? ball->m_Value : 0;
}

// Uses the lookup with fallbacks, so obstacles get a usable size for an unknown value where the
// table's own GetScaleByValue gives -1.
float BallsForObstacles::GetScaleByValue(int32_t _value) const { return BallDataMgr::Get().SafeScaleByValue(_value); }

int32_t BallsForObstacles::GetValueByID(int32_t _id) const { return BallDataMgr::Get().GetValueByID(_id); }

}  // namespace game
