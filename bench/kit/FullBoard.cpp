#include "bench/kit/FullBoard.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/app/RootTools.h"
#include "engine/app/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "game/balls/Ball.h"
#include "game/balls/BallDataMgr.h"
#include "game/link/Link.h"
#include "game/rules/HitSorceDataMgr.h"

namespace bench {

namespace {

constexpr const char* kStartScene = "Assets/AAAssets/Scenes/Start.scene";
constexpr const char* kLevelScene = "Assets/AAAssets/Scenes/Maps/Scene_1.scene";
constexpr const char* kObstacles[] = {"IronCase", "WoodenCase", "Wall"};
// The board's inner faces (x = +-4.4, floor top at -6.5) and the obstacles' size.
constexpr float kInnerWall = 4.4f, kFloorTop = -6.5f, kObstacleSize = 1.2f;
// Balls shrink for the heap to fit above the obstacles (a level's "LevelScale"):
// 80 balls at 0.75, more balls smaller in proportion to their count.
float BallScale(int balls) { return balls <= 80 ? 0.75f : 0.75f * std::sqrt(80.0f / float(balls)); }

}  // namespace

FullBoard::FullBoard(const BoardSetup& setup) {
  tt::ProcessState::Reset();
  tt::Logger::SetConsole(false);
  tt::Logger::ResetCounts();
  tt::Random::InitState(2024);
  tt::Files::SetAssetRoot(tt::Files::DefaultAssetRoot(nullptr));
  game::LinkModules();
  LoadScene();
  game::BallDataMgr::Get().ReadyBallData();
  game::HitSorceDataMgr::Instance().ReadyData();
  for (int i = 0; i < 5 && !(game::BallDataMgr::Get().ModelReady && game::HitSorceDataMgr::Instance().ModelReady); ++i) Frames(1);

  level_ = std::make_unique<game::LevelLogic>(context_);
  level_->m_Step = 100;
  level_->LevelBallScale = BallScale(setup.balls);
  logic_ = std::make_unique<game::BallLogic>(context_);
  level_->ProvideTo(context_);
  logic_->ProvideTo(context_);
  context_.effects = &effects_;
  stand_.FillRest(context_);
  // Nothing qualifies as touching: the search runs in full and never merges.
  for (int32_t v = 2; v <= 2048; v *= 2) logic_->GetBallBox(v)->m_Deviation = -1000;

  AddObstacles(setup.obstacles);
  AddBalls(setup);
  // Settle: the heap comes to rest (and mostly to sleep).
  Frames(250);
  if (error_.empty() && tt::Logger::ErrorCount() > 0)
    Fail(std::to_string(tt::Logger::ErrorCount()) + " errors logged while building the board");
}

FullBoard::~FullBoard() {
  logic_.reset();
  level_.reset();
  tt::ProcessState::Reset();
}

int FullBoard::awakeBalls() const {
  int n = 0;
  for (const auto& box : logic_->Boxes())
    for (const auto& b : box.GetAllActiveBall())
      if (tt::Rigidbody* rb = b->m_Rigidbody.get(); rb && !rb->IsSleeping()) ++n;
  return n;
}

void FullBoard::WakeBalls() {
  for (const auto& box : logic_->Boxes())
    for (const auto& b : box.GetAllActiveBall())
      if (tt::Rigidbody* rb = b->m_Rigidbody.get()) rb->WakeUp();
}

void FullBoard::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
}

void FullBoard::Frames(int n, double seconds) {
  for (int i = 0; i < n; ++i) tt::Engine::Get().RunFrame(seconds);
}

void FullBoard::LoadScene() {
  // The kept objects of the start scene (cameras, light, the roots the game's
  // entities live under) and the level scene without its stand-in camera.
  for (const char* key : {kStartScene, kLevelScene}) {
    std::string err;
    auto scene = tt::Assets::GetScene(key, err);
    if (!scene) return Fail(std::string(key) + ": " + err);
    for (const auto& object : scene->objects()) {
      if (object->rootName() == "Camera") continue;
      if (!object->Instantiate(err)) return Fail(std::string(key) + ": " + err);
    }
  }
  tt::GameObject* main = tt::GameObject::Find("MainScript");
  if (!main) return Fail("no MainScript in the start scene");
  CommonRoot::MainScript = main->transform();
  RootTools::CreatePoolsRoot();
  RootTools::CreateBallsRoot();
  RootTools::CreateObstaclesRoot();
  RootTools::Create3DEffectRoot();
  RootTools::CreateBallNumberRoot();
  RootTools::CreateBallTrailRoot();
  // As the level's scene set-up leaves it: the prop backdrop hidden.
  if (tt::GameObject* glass = tt::GameObject::Find("Ground_glass")) glass->SetActive(false);
}

void FullBoard::AddObstacles(int count) {
  // Stacked rows on the floor, narrowing upwards: 7, 6, 6, 5, 4, 3, ...
  std::vector<tt::GameObject*> made;
  int row = 0;
  for (int i = 0; i < count; ++row) {
    const int inRow = std::max(1, 7 - (row + 1) / 2 - row / 4);
    const float y = kFloorTop + kObstacleSize * (row + 0.5f);
    for (int k = 0; k < inRow && i < count; ++k, ++i) {
      const float x = (k - (inRow - 1) * 0.5f) * (kObstacleSize + 0.02f);
      std::string err;
      auto tmpl = tt::Assets::GetTemplate(std::string("Assets/AAAssets/Prefabs/Obstacles/") + kObstacles[(row + k) % 3] + ".prefab", err);
      tt::GameObject* obj = tmpl ? tmpl->Instantiate(err) : nullptr;
      if (!obj) return Fail("obstacle template: " + err);
      obj->transform()->SetParent(CommonRoot::Obstacles, false);
      obj->transform()->setPosition({x, y, 0});
      made.push_back(obj);
    }
  }
  obstacles_ = int(made.size());
  stackTop_ = kFloorTop + kObstacleSize * float(row);
  for (tt::GameObject* obj : made)
    if (auto* rb = obj->GetComponent<tt::Rigidbody>(); !rb || !rb->isKinematic())
      return Fail("obstacle " + obj->name() + " is not a kinematic body");
}

void FullBoard::AddBalls(const BoardSetup& setup) {
  // Rows above the obstacles (ten for balls of 0.75), alternate rows nudged
  // sideways; they fall and pack. A ball made inside a crate stays wedged there
  // and keeps the whole heap awake.
  const int perRow = int(10 * 0.75f / BallScale(setup.balls));
  const float cell = 2 * kInnerWall / float(perRow);
  const float bottom = stackTop_ + cell;
  std::vector<game::BallLogic::BallPtr> balls;
  for (int i = 0; i < setup.balls; ++i) {
    const int32_t value = setup.oneValue ? 4 : 2 << tt::Random::Range(0, 3);
    auto b = logic_->CreateABall(value);
    if (!b) return Fail("no ball of value " + std::to_string(value));
    const int row = i / perRow, col = i % perRow;
    const float x = -kInnerWall + cell * (col + 0.5f) + (row % 2 ? 0.1f : -0.1f) * cell;
    b->SetMeshPosition({x, bottom + cell * float(row), 0});
    b->SetFSMState(game::BallState::BallIdle);
    logic_->AddActiveBall(b);
    balls.push_back(b);
  }
  for (int i = 0; i < 10; ++i) {
    bool ready = true;
    for (auto& b : balls) ready = ready && b->ModelReady;
    if (ready) break;
    Frames(1);
  }
  for (auto& b : balls) {
    if (!b->ModelReady) return Fail("a ball's model never arrived");
    b->AddPhysics();
  }
}

void FullBoard::DriveBallLogic() {
  if (driving_) return;
  driving_ = true;
  auto& e = tt::Engine::Get();
  e.AddHook(tt::Phase::Fixed, "bench-balls-step", [this] { logic_->OnPhysicsStep(); });
  e.AddHook(tt::Phase::Update, "bench-balls-tick", [this] { logic_->OnUpdate_Entitys(float(kFrameSeconds * 1000)); });
}

}  // namespace bench
