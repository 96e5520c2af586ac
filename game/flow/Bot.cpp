#include "game/flow/Bot.h"

#include <algorithm>
#include <cmath>

#include "Frame/app/CommonRoot.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/RectTransform.h"
#include "game/balls/Ball.h"
#include "game/balls/BallLogic.h"
#include "game/hub/GameLogic.h"
#include "game/hub/GameState.h"
#include "game/hub/RuningMap.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/rules/LevelLogic.h"
#include "game/views/GameRunView.h"
#include "game/views/LevelPanels.h"
#include "game/views/PanelStubs.h"

namespace {
constexpr float kObstacleRadius = 0.8f;
constexpr float kFloorY = RuningMap::BottomMargin;
constexpr float kMergeBonus = 100;
// Only a merge hits obstacles: those within the resting partner's reach.
constexpr float kMergeTargetBonus = 40;
// A ball left beside a target is a merge there later.
constexpr float kNearTargetBonus = 3;
constexpr float kHeightWeight = 1;
constexpr float kTouchGap = 0.15f;
constexpr float kHitReach = 0.1f + 0.2f;  // the merge's attack reach and some slack for the model

int TargetsNear(const std::vector<Bot::Body>& bodies, tt::Vector2 at, float radius) {
  int n = 0;
  for (const Bot::Body& b : bodies) {
    if (!b.target) continue;
    const float dx = b.pos.x - at.x, dy = b.pos.y - at.y, reach = radius + b.radius + kHitReach;
    if (dx * dx + dy * dy <= reach * reach) ++n;
  }
  return n;
}
}  // namespace

float Bot::LandingY(const std::vector<Body>& bodies, float x, float radius, int& hit) {
  float best = kFloorY + radius;
  hit = -1;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const Body& b = bodies[i];
    const float reach = radius + b.radius;
    const float dx = std::fabs(b.pos.x - x);
    if (dx >= reach) continue;
    const float y = b.pos.y + std::sqrt(reach * reach - dx * dx);
    if (y > best) {
      best = y;
      hit = static_cast<int>(i);
    }
  }
  return best;
}

float Bot::ChooseDropX(const std::vector<Body>& bodies, int32_t value, float radius, float jitter) {
  const float left = RuningMap::LeftMargin + radius, right = RuningMap::RightMargin - radius;
  float bestX = 0, bestScore = -1e9f;
  for (int c = 0; c < kColumns; ++c) {
    // The jitter shifts the whole grid a little, so runs with other seeds differ.
    const float t = (static_cast<float>(c) + jitter) / static_cast<float>(kColumns);
    const float x = left + (right - left) * t;
    int hit = -1;
    const float y = LandingY(bodies, x, radius, hit);
    float score = -y * kHeightWeight;
    // Where it comes to rest it merges with any equal ball it touches, not only
    // with the first one it hits; the best partner is the one beside most targets.
    float merge = 0;
    for (const Body& b : bodies) {
      if (b.value != value) continue;
      const float dx = b.pos.x - x, dy = b.pos.y - y, reach = radius + b.radius + kTouchGap;
      if (dx * dx + dy * dy > reach * reach) continue;
      merge = std::max(merge, kMergeBonus + kMergeTargetBonus * static_cast<float>(TargetsNear(bodies, b.pos, b.radius)));
    }
    if (merge > 0)
      score += merge;
    else
      score += kNearTargetBonus * static_cast<float>(TargetsNear(bodies, {x, y}, radius));
    if (score > bestScore) {
      bestScore = score;
      bestX = x;
    }
  }
  return bestX;
}

bool Bot::ScreenCentre(tt::Transform* node, tt::Vector2& out) {
  auto* rect = dynamic_cast<tt::RectTransform*>(node);
  if (!rect) return false;
  tt::Vector3 corners[4];
  rect->GetWorldCorners(corners);
  tt::Vector3 c = (corners[0] + corners[2]) * 0.5f;
  out = tt::RectTransformUtility::WorldToScreenPoint(CommonRoot::UICamera.get(), c);
  return true;
}

void Bot::CollectBodies(const game::BallLogic& balls, const game::ObstacleLogic* obstacles, const LevelLogic* level) {
  bodies_.clear();
  for (const auto& box : balls.Boxes())
    for (const auto& ball : box.GetAllActiveBall()) {
      if (!ball || ball == balls.m_CurrentBall || ball == balls.m_NextBall) continue;
      tt::Vector3 p = ball->m_MeshPos();
      bodies_.push_back({{p.x, p.y}, ball->m_BallRadiu(), ball->m_Value, false});
    }
  if (!obstacles) return;
  for (const auto& e : obstacles->m_EntityPhysics) {
    if (!e) continue;
    auto* obs = dynamic_cast<const game::Obstacle*>(e.get());
    if (!obs || obs->IsOutMap()) continue;
    int32_t slot = 0;
    const bool target = level && level->ISTarget(obs->m_ID, slot);
    tt::Vector3 p = e->m_MeshPos();
    bodies_.push_back({{p.x, p.y}, kObstacleRadius, 0, target});
  }
}

bool Bot::TryDrop() {
  if (GameState::_RunState() != EGameState::Running) return false;
  GameRunViewCtrl* hud = UIManager<GameRunViewCtrl>::ViewCtrl();
  game::BallLogic* balls = GameLogic::GetBallLogic();
  if (!hud || !hud->AllReady() || hud->LimitOperation || !balls) return false;
  GameRunView* view = hud->_View();
  if (!view || !view->CanDrop || !balls->canDrop || !balls->m_CurrentBall) return false;
  tt::Vector2 press;
  if (!ScreenCentre(view->FindNode("Raycast"), press)) return false;

  CollectBodies(*balls, GameLogic::GetObstacleLogic(), GameLogic::GetLevelLogic());
  const game::Ball& ball = *balls->m_CurrentBall;
  const float target = ChooseDropX(bodies_, ball.m_Value, ball.m_BallRadiu(), tt::Random::Range(0.0f, 0.999f));
  const float from = ball.m_MeshPos().x;
  tt::Vector2 to{press.x + (target - from) * kPixelsPerUnit, press.y};
  input_.Drag(press, to, kDragFrames);
  ++drops_;
  return true;
}

bool Bot::TapNode(ViewBase* view, const char* path) {
  tt::Vector2 p;
  if (!view || !ScreenCentre(view->FindNode(path), p)) return false;
  input_.Tap(p, 2);
  return true;
}

bool Bot::TryPanels() {
  // A guide over the board: read it and go on.
  if (GuideViewCtrl* guide = UIManager<GuideViewCtrl>::ViewCtrl(); guide && guide->ModelReady()) {
    ViewBase* view = guide->View.get();
    if (view && view->IsOpen() && ++guideFrames_ >= kPanelSettleFrames) {
      guideFrames_ = 0;
      return TapNode(view, "Bg/ContinueBtn");
    }
    return false;
  }
  guideFrames_ = 0;
  // The extra-balls offer: buy when the gold allows, else decline.
  AddBallViewCtrl* offer = UIManager<AddBallViewCtrl>::ViewCtrl();
  if (!offer || !offer->ModelReady()) {
    panelFrames_ = 0;
    return false;
  }
  AddBallView* view = offer->_View();
  if (!view || !view->IsOpen() || ++panelFrames_ < kPanelSettleFrames) return false;
  panelFrames_ = 0;
  const bool buy = JUserDataMgr::Instance().GetGoldCount() >= AddBallViewCtrl::kPrice && !view->paid;
  return TapNode(view, buy ? "P_Message/Btn_Buy" : "P_Message/Btn_Close");
}

void Bot::Update() {
  if (!input_.idle()) return;
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  if (TryDrop() || TryPanels()) waitFrames_ = 2;
}
