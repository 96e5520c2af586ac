#include "game/flow/Bot.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "Frame/app/CommonRoot.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/app/Engine.h"
#include "engine/app/Launch.h"
#include "engine/app/RunStats.h"
#include "engine/core/Log.h"
#include "engine/core/Json.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/balls/Ball.h"
#include "game/balls/BallLogic.h"
#include "game/balls/SpecialBall.h"
#include "game/flow/FlowStats.h"
#include "game/hub/BuildLogic.h"
#include "game/hub/GameLogic.h"
#include "game/hub/GameState.h"
#include "game/hub/RuningMap.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/rules/LevelDataMgr.h"
#include "game/rules/LevelLogic.h"
#include "game/views/AddBallView.h"
#include "game/views/FailView.h"
#include "game/views/GameRunView.h"
#include "game/views/GoalsView.h"
#include "game/views/MainView.h"
#include "game/views/GuideView.h"
#include "game/views/PanelStubs.h"
#include "game/views/TownViews.h"
#include "game/views/WinView.h"

namespace game {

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
constexpr float kBoardReach = 100;        // a rocket finds a target anywhere

// A UI node's path below its UI root, as the views name their parts ("BuildView/Bg/Build").
std::string UIPath(tt::Transform* t) {
  std::string path;
  for (; t && t != CommonRoot::FirstUIRoot.get() && t != CommonRoot::SecondUIRoot.get() &&
         t != CommonRoot::TripleUIRoot.get();
       t = t->parent())
    path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
  return path;
}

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
      // Merged with a special ball, it goes off: whatever its blast reaches is hit.
      const float hits = b.reach > 0 ? b.reach : b.radius;
      merge = std::max(merge, kMergeBonus + kMergeTargetBonus * static_cast<float>(TargetsNear(bodies, b.pos, hits)));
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

void Bot::CollectBodies(const BallLogic& balls, const ObstacleLogic* obstacles, const LevelLogic* level) {
  bodies_.clear();
  for (const auto& box : balls.Boxes())
    for (const auto& ball : box.GetAllActiveBall()) {
      if (!ball || ball == balls.m_CurrentBall || ball == balls.m_NextBall) continue;
      tt::Vector3 p = ball->m_MeshPos();
      float reach = 0;
      if (const auto* special = dynamic_cast<const SpecialBall*>(ball.get()))
        reach =
            special->m_BallType == static_cast<int32_t>(BallType::MissileBall) ? kBoardReach : special->m_AttackRadiu;
      bodies_.push_back({{p.x, p.y}, ball->m_BallRadiu(), ball->m_Value, false, reach});
    }
  if (!obstacles) return;
  for (const auto& e : obstacles->m_EntityPhysics) {
    if (!e) continue;
    auto* obs = dynamic_cast<const Obstacle*>(e.get());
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
  BallLogic* balls = hub_.GetBallLogic();
  if (!hud || !hud->AllReady() || hud->LimitOperation || !balls) return false;
  GameRunView* view = hud->_View();
  if (!view || !view->CanDrop || !balls->canDrop || !balls->m_CurrentBall) return false;
  tt::Vector2 press;
  if (!ScreenCentre(view->FindNode("Raycast"), press)) return false;

  CollectBodies(*balls, hub_.GetObstacleLogic(), hub_.GetLevelLogic());
  const Ball& ball = *balls->m_CurrentBall;
  const float target = ChooseDropX(bodies_, ball.m_Value, ball.m_BallRadiu(), tt::Random::Range(0.0f, 0.999f));
  const float from = ball.m_MeshPos().x;
  tt::Vector2 to{press.x + (target - from) * kPixelsPerUnit, press.y};
  input_.Drag(press, to, kDragFrames);
  Pressed({});
  ++drops_;
  return true;
}

bool Bot::TapNode(ViewBase* view, const char* path) {
  tt::Transform* node = view ? view->FindNode(path) : nullptr;
  tt::Vector2 p;
  if (!node || !ScreenCentre(node, p)) return false;
  // The press's identity, built in place from the view's class (its path is
  // the class's): a press in a played level allocates nothing. The readable
  // "view/node" is made only for a log line.
  std::string& target = pressTarget_;
  target.assign(typeid(*view).name());
  target += '/';
  target += path;
  auto readable = [view, path] { return view->_path() + "/" + path; };
  if (PressBlocked(node, p, blockedWhy_)) {
    Refused(readable, blockedWhy_);
    return false;
  }
  if (target == lastTarget_ && repeatedPresses_ >= kMaxRepeatedPresses) {
    Log::DebugError("bot: stuck: " + std::to_string(repeatedPresses_) + " presses in a row on " + readable() +
                    " changed nothing");
    Finish("stuck");
    return false;
  }
  Pressed(target);
  input_.Tap(p, 2);
  return true;
}

bool Bot::PressBlocked(tt::Transform* node, tt::Vector2 at, std::string& why) {
  if (auto* button = node->gameObject()->GetComponent<tt::Button>(); button && !button->interactable()) {
    why.assign("its button is off");
    return true;
  }
  // The press goes to the topmost target under it and up that target's parents.
  tt::UIHit hit;
  if (!tt::UISystem::Get().Raycast(at, hit) || !hit.object) {
    why.assign("nothing there takes it");
    return true;
  }
  for (tt::Transform* t = hit.object->transform(); t; t = t->parent())
    if (t == node) return false;
  why.assign(UIPath(hit.object->transform()));
  why += " takes it";
  return true;
}

void Bot::Pressed(const std::string& target) {
  repeatedPresses_ = !target.empty() && target == lastTarget_ ? repeatedPresses_ + 1 : 1;
  lastTarget_ = target;
  refusedSince_ = -1;
}

void Bot::Refused(const std::function<std::string()>& target, const std::string& why) {
  const float now = tt::Time::unscaledTime();
  if (refusedSince_ < 0) refusedSince_ = now;
  if (now - refusedSince_ < kStuckSeconds) return;
  Log::DebugError("bot: stuck: for " + std::to_string(static_cast<int>(kStuckSeconds)) + " s no press could be made; " +
                  "the last, on " + target() + ": " + why);
  Finish("stuck");
}

Bot::Act Bot::TapWhenSettled(ViewCtrl* ctrl, const char* path, int& frames) {
  if (!ctrl || !ctrl->ModelReady()) {
    frames = 0;
    return Act::Pass;
  }
  ViewBase* view = ctrl->View.get();
  if (!view || !view->IsOpen() || ++frames < kPanelSettleFrames) return Act::Wait;
  frames = 0;
  return TapNode(view, path) ? Act::Acted : Act::Wait;
}

void Bot::Finish(const std::string& result) {
  if (finished_) return;
  finished_ = true;
  Log::Debug("bot: " + result + " after " + std::to_string(FlowStats::LevelsEnded()) + " levels");
  tt::RunStats::Set("result", result);
  if (tt::Launch::Get().quitWhenDone) tt::Engine::Get().RequestQuit();
}

bool Bot::OutOfHearts() {
  if (JUserDataMgr::Instance().GetPowerCount() > 0) return false;
  if (!tt::Launch::Get().waitForHearts) Finish("out-of-hearts");
  return true;
}

Bot::Act Bot::OnHeartsPanel(int& frames) {
  HeartViewCtrl* hearts = UIManager<HeartViewCtrl>::ViewCtrl();
  if (!hearts || !hearts->ModelReady()) {
    frames = 0;
    return Act::Pass;
  }
  // Out of hearts: the panel's countdown runs while it is up; close it once a
  // heart is back.
  if (OutOfHearts()) return Act::Wait;
  return TapWhenSettled(hearts, "P_HeartBg/Btn_Close", frames);
}

Bot::Act Bot::OnMainScreen(int& frames) {
  MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl();
  MainView* view = main && main->ModelReady() ? main->_View() : nullptr;
  if (!view || !view->IsOpen()) {
    frames = 0;
    return Act::Pass;
  }
  // The bands slide in, a building may wait to be placed first (the play button
  // is off then), a press is under way.
  if (++frames < kPanelSettleFrames || view->oneShotTaken() || !view->playBtn || !view->playBtn->interactable())
    return Act::Wait;
  const tt::Launch& launch = tt::Launch::Get();
  if (launch.levels > 0 && FlowStats::LevelsEnded() >= launch.levels) {
    Finish("done");
    return Act::Acted;
  }
  const int32_t next = JUserDataMgr::Instance().GetLevel();
  const auto& rows = LevelDataMgr::Instance().m_TLevels;
  if (std::none_of(rows.begin(), rows.end(), [next](const auto& row) { return row && row->level == next; })) {
    Finish("no-level-left");
    return Act::Acted;
  }
  if (OutOfHearts()) return Act::Wait;  // the heart bar counts down meanwhile
  frames = 0;
  return TapNode(view, "P_MainBottom/btn_Build/Button") ? Act::Acted : Act::Wait;
}

Bot::Act Bot::OnChest(int& frames) {
  BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl();
  BoxBarView* view = bar && bar->ModelReady() ? bar->_View() : nullptr;
  const bool full = view && view->IsOpen() && view->boxButton && view->boxButton->interactable();
  if (!full || UIManager<RewardViewCtrl>::ViewCtrl()) {
    frames = 0;
    return Act::Pass;
  }
  return TapWhenSettled(bar, "Bar_Box", frames);
}

Bot::Act Bot::OnReward(int& frames) {
  RewardViewCtrl* reward = UIManager<RewardViewCtrl>::ViewCtrl();
  RewardView* view = reward && reward->ModelReady() ? reward->_View() : nullptr;
  if (!view) {
    // The take disposes the panel: that chest is opened.
    if (getPressed_ && !reward) {
      getPressed_ = false;
      ++chests_;
      ReportTown();
    }
    frames = 0;
    return Act::Pass;
  }
  const auto shown = [](tt::Button* b) { return b && b->gameObject()->activeInHierarchy() && b->interactable(); };
  if (shown(view->get)) {
    const Act act = TapWhenSettled(reward, "Btn_Get", frames);
    getPressed_ |= act == Act::Acted;
    return act;
  }
  if (shown(view->open)) return TapWhenSettled(reward, "Btn_Open", frames);
  return Act::Wait;  // the rewards are on their way
}

Bot::Act Bot::OnPlacing(int& frames) {
  BuildViewCtrl* panel = UIManager<BuildViewCtrl>::ViewCtrl();
  BuildLogic* town = hub_.GetBuildLogic();
  if (!panel || !panel->ModelReady() || !town || !town->Placing()) {
    // Only a confirm that took ends the placing.
    if (confirmPressed_ && town && !town->Placing()) {
      confirmPressed_ = false;
      ++placed_;
      ReportTown();
    }
    frames = 0;
    movedBuilding_ = false;
    return Act::Pass;
  }
  // First a tap on another free cell, as a player choosing a spot: the one nearest
  // the town hall, so the town grows round it.
  if (!movedBuilding_ && !town->m_CanBuildGrids.empty() && ++frames >= kPanelSettleFrames) {
    movedBuilding_ = true;
    frames = 0;
    tt::Camera* cam = CommonRoot::MainCamera.get();
    if (!cam) return Act::Wait;
    const Grid* pick = nullptr;
    for (const Grid* g : town->m_CanBuildGrids)
      if (g->m_IndexI != town->m_CurrentI || g->m_IndexJ != town->m_CurrentJ)
        if (!pick || g->m_Center.SqrMagnitude() < pick->m_Center.SqrMagnitude()) pick = g;
    if (!pick) pick = town->m_CanBuildGrids.front();
    const tt::Vector3 s = cam->WorldToScreenPoint(pick->m_Center);
    input_.Tap({s.x, s.y}, 2);
    return Act::Acted;
  }
  if (!movedBuilding_) return Act::Wait;
  if (!town->CanConfirm()) return Act::Wait;
  const Act act = TapWhenSettled(panel, "Bg/Build", frames);
  confirmPressed_ |= act == Act::Acted;
  return act;
}

void Bot::ReportTown() const {
  tt::Json town;
  town["placed"] = placed_;
  town["chests_opened"] = chests_;
  tt::RunStats::SetJson("town", town.dump());
}

Bot::Bot(GameLogic& hub) : hub_(hub) {
  // Room for a full board (balls and obstacles): a drop's look at it allocates nothing.
  bodies_.reserve(160);
  pressTarget_.reserve(128);
  blockedWhy_.reserve(128);
  lastTarget_.reserve(128);
  // Each step keeps its own count of the frames its panel has been up.
  level_ = {
      // A guide over the board (it takes the touches): read it and go on.
      {"guide",
       [frames = 0](Bot& b) mutable {
         // The energy guide asks for the unlock first; the card's button shows once
         // it may be pressed.
         GuideViewCtrl* guide = UIManager<GuideViewCtrl>::ViewCtrl();
         GuideView* view = guide ? guide->_View() : nullptr;
         if (view && view->unlockBtn && view->unlockBtn->interactable())
           return b.TapWhenSettled(guide, "P_UnlockEnergy/Bottom/Button", frames);
         if (view && (!view->continueBtn || !view->continueBtn->interactable())) return Act::Wait;
         return b.TapWhenSettled(guide, "P_Message/Btn_Buy", frames);
       }},
      {"prop", [](Bot& b) { return b.UseProp(); }},
      {"drop", [](Bot& b) { return b.TryDrop() ? Act::Acted : Act::Pass; }},
      // The extra-balls offer: buy when the gold allows, else decline.
      {"extra balls",
       [frames = 0](Bot& b) mutable {
         AddBallViewCtrl* offer = UIManager<AddBallViewCtrl>::ViewCtrl();
         AddBallView* view = offer ? offer->_View() : nullptr;
         const bool buy = view && !view->paid && JUserDataMgr::Instance().GetGoldCount() >= AddBallViewCtrl::kPrice;
         return b.TapWhenSettled(offer, buy ? "P_Message/Btn_Buy" : "P_Message/Btn_Close", frames);
       }},
      // The result panels lead back to the main screen: continue once the stars
      // are shown, close after a fail.
      {"win",
       [frames = 0](Bot& b) mutable {
         WinViewCtrl* win = UIManager<WinViewCtrl>::ViewCtrl();
         if (win && win->ModelReady() && win->IsPlayOver) return Act::Wait;
         return b.TapWhenSettled(win, "Bg/ContinueBtn", frames);
       }},
      {"fail",
       [frames = 0](Bot& b) mutable { return b.TapWhenSettled(UIManager<FailViewCtrl>::ViewCtrl(), "P_Message/Btn_Close", frames); }},
  };
  town_ = {
      {"reward", [frames = 0](Bot& b) mutable { return b.OnReward(frames); }},
      {"chest", [frames = 0](Bot& b) mutable { return b.OnChest(frames); }},
      {"place building", [frames = 0](Bot& b) mutable { return b.OnPlacing(frames); }},
      {"hearts", [frames = 0](Bot& b) mutable { return b.OnHeartsPanel(frames); }},
      {"goals",
       [frames = 0](Bot& b) mutable { return b.TapWhenSettled(UIManager<GoalsViewCtrl>::ViewCtrl(), "Panel/p_Goals/btn_play", frames); }},
      {"play", [frames = 0](Bot& b) mutable { return b.OnMainScreen(frames); }},
  };
}

void Bot::AddStep(Screen screen, Step step, const std::string& before) {
  auto& steps = Steps(screen);
  auto at = std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.name == before; });
  steps.insert(at, std::move(step));
}

void Bot::Update() {
  if (finished_) return;
  const tt::Launch& launch = tt::Launch::Get();
  // Launched into one level: that level is the whole run.
  if (launch.level > 0 && launch.levels == 0 && FlowStats::LevelsEnded() > 0) {
    Finish(FlowStats::LastResult());
    return;
  }
  if (!input_.idle()) return;
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  const EGameState state = GameState::_RunState();
  if (state == EGameState::None || state == EGameState::Enter) return;
  for (Step& step : Steps(state == EGameState::Build ? Screen::Town : Screen::Level)) {
    const Act act = step.run(*this);
    if (act == Act::Pass) continue;
    if (act == Act::Acted) waitFrames_ = 2;
    break;
  }
}

}  // namespace game
