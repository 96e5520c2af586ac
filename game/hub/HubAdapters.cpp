/*
 * Forwards what obstacles ask to the level rules and the ball logic. Obstacles handle balls as
 * plain EntityPhysic pointers, so the ball calls cast down first; a null pointer or an entity that
 * is no Ball is ignored, or answered with 0. A new ball takes two calls: CreateABall keeps it
 * alive in created_, and AddActiveBall passes that ownership on to the ball logic.
 */
#include "game/hub/HubAdapters.h"

#include "game/balls/Ball.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/BallLogic.h"
#include "game/rules/LevelLogic.h"

int32_t HubObstacleLevel::LevelID() const { return level_->m_LevelID; }
bool HubObstacleLevel::ISTarget(int32_t _id, int32_t& _index) { return level_->ISTarget(_id, _index); }
void HubObstacleLevel::CutTargetCount(int32_t _id) { level_->CutTargetCount(_id); }
void HubObstacleLevel::RefeshTargetView(int32_t _targetid) { level_->RefeshTargetView(_targetid); }
int32_t HubObstacleLevel::RandomHoleBallID() { return level_->RandomHoleBallID(); }
int32_t HubObstacleLevel::RandomHoleBallValue() { return level_->RandomHoleBallValue(); }

namespace {
game::Ball* AsBall(game::EntityPhysic* e) { return dynamic_cast<game::Ball*>(e); }
const game::Ball* AsBall(const game::EntityPhysic* e) { return dynamic_cast<const game::Ball*>(e); }
}  // namespace

game::EntityPhysic* HubObstacleBalls::CreateABall(int32_t _id, int32_t _value) {
  // There is one slot only: a second creation before the first ball has joined gives up the hold
  // on the first.
  created_ = balls_->CreateABall(_id, _value);
  return created_.get();
}

void HubObstacleBalls::AddActiveBall(game::EntityPhysic* e) {
  game::Ball* ball = AsBall(e);
  if (!ball) return;
  // Once the held ball has joined, created_ is emptied so that the adapter no longer keeps it
  // alive.
  if (created_.get() == ball) {
    balls_->AddActiveBall(created_);
    created_.reset();
    return;
  }
  // Any other ball must already belong to a shared_ptr, because shared_from_this needs a living
  // owner.
  balls_->AddActiveBall(std::static_pointer_cast<game::Ball>(ball->shared_from_this()));
}

void HubObstacleBalls::SetBallIdle(game::EntityPhysic* e) {
  if (game::Ball* ball = AsBall(e)) ball->SetBallState(game::BallState::BallIdle);
}

void HubObstacleBalls::CheckTargetBall(game::EntityPhysic* e, bool _isTrophy) {
  if (game::Ball* ball = AsBall(e)) ball->CheckTargetBall(_isTrophy);
}

void HubObstacleBalls::ChangeValue(game::EntityPhysic* e, int32_t _value) {
  if (game::Ball* ball = AsBall(e)) balls_->ChangeValue(ball, _value);
}

int32_t HubObstacleBalls::BallTypeOf(const game::EntityPhysic* e) const {
  const game::Ball* ball = AsBall(e);
  return ball ? ball->m_BallType : 0;
}

int32_t HubObstacleBalls::BallValueOf(const game::EntityPhysic* e) const {
  const game::Ball* ball = AsBall(e);
  return ball ? ball->m_Value : 0;
}

float HubObstacleBalls::GetScaleByValue(int32_t _value) const {
  return game::BallDataMgr::Get().SafeScaleByValue(_value);
}
int32_t HubObstacleBalls::GetValueByID(int32_t _id) const { return game::BallDataMgr::Get().GetValueByID(_id); }
