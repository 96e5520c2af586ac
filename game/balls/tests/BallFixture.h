#pragma once
// A board for ball tests: the game's own assets, the scene roots, the ball table,
// a level logic with scripted values, optional walls and a floor, and stand-ins
// that record what the balls ask of the rest of the game.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/pools/PoolMgr.h"
#include "engine/anim/AnimComponents.h"
#include "engine/app/Engine.h"
#include "engine/assets/Template.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Components.h"
#include "engine/scene/Scene.h"
#include "game/balls/Ball.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/BallLogic.h"
#include "game/balls/BallPools.h"
#include "game/balls/KeepUpright.h"
#include "game/balls/HelpBall.h"
#include "game/context/tests/StandInContext.h"
#include "game/rules/HitSorceDataMgr.h"
#include "game/rules/LevelLogic.h"
#include "testkit/TestKit.h"

namespace game::test {

class BallFixture : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    driving = false;
    stand = StandInContext{};  // a second SetUp in one test starts over too
    context = LevelContext{};
    tt::LinkPhysicsComponents();
    tt::LinkRenderComponents();
    tt::LinkAnimComponents();
    tt::LinkAssetComponents();
    LinkEntityComponents();
    LinkEntityPools();
    LinkBallPools();
    LinkBallComponents();
    auto root = [](const char* name) { return tt::GameObject::Create(name)->transform(); };
    CommonRoot::Balls = root("Balls");
    CommonRoot::BallNumber = root("BallNumber");
    CommonRoot::BallTrailRender = root("BallTrailRender");
    CommonRoot::Pools = root("Pools");
    CommonRoot::EffectRoot3D = root("EffectRoot3D");
    BallDataMgr::Get().ReadyBallData();
    HitSorceDataMgr::Instance().ReadyData();
    for (int i = 0; i < 5 && !(BallDataMgr::Get().ModelReady && HitSorceDataMgr::Instance().ModelReady); ++i)
      RunFrames(1);
    ASSERT_TRUE(BallDataMgr::Get().ModelReady);

    level = std::make_unique<LevelLogic>(context);
    level->m_LevelID = 5;
    level->m_Step = 30;
    level->LevelBallScale = 1;
    level->m_ThreeStarGrade = 1000;
    SetWeights({1});
    logic = std::make_unique<BallLogic>(context);
    level->ProvideTo(context);
    logic->ProvideTo(context);
    stand.FillRest(context);
  }

  void TearDown() override {
    logic.reset();
    level.reset();
    EngineTest::TearDown();
  }

  // Ordinary weights of the level: position k weighs the value 2^(k+1).
  void SetWeights(std::vector<int32_t> w) {
    level->m_CommonBallWeight = w;
    level->m_CommonBallWeightScale.clear();
    int32_t sum = 0;
    for (int32_t x : w) level->m_CommonBallWeightScale.push_back(sum += x);
    level->m_CommonBallWeightSum = sum;
  }

  // Walls at x = +-4.4 and the floor at y = -6.5 (inner faces), as the board has.
  void BuildWalls() {
    auto wall = [](const char* name, tt::Vector3 centre, tt::Vector3 size) {
      auto* go = tt::GameObject::Create(name);
      go->transform()->setPosition(centre);
      auto* c = go->AddComponent<tt::BoxCollider>();
      c->setSize(size);
    };
    wall("WallLeft", {-4.9f, 0, 0}, {1, 30, 4});
    wall("WallRight", {4.9f, 0, 0}, {1, 30, 4});
    wall("Floor", {0, -7.0f, 0}, {12, 1, 4});
  }

  // A ball of `value` on the board at `pos`, idle, model loaded. With `physics`
  // its collider is on (gravity only with `gravity`).
  BallLogic::BallPtr Spawn(int32_t value, tt::Vector3 pos, bool physics = true, bool gravity = false) {
    auto ball = logic->CreateABall(value);
    ball->SetMeshPosition(pos);
    ball->SetFSMState(BallState::BallIdle);
    logic->AddActiveBall(ball);
    for (int i = 0; i < 5 && !ball->ModelReady; ++i) RunFrames(1);
    EXPECT_TRUE(ball->ModelReady);
    if (physics) {
      ball->AddPhysics();
      ball->Setm_UseGravity(gravity);
    }
    return ball;
  }

  // Logic ticks without the engine (no physics moves anything).
  void Tick(float ms, int times = 1) {
    for (int i = 0; i < times; ++i) logic->OnUpdate_Entitys(ms);
  }

  // Engine frames with the ball logic driven as the game states drive it: the
  // pair search each physics step, the tick each frame.
  void DriveBoard() {
    if (driving) return;
    driving = true;
    auto& e = tt::Engine::Get();
    e.AddHook(tt::Phase::Fixed, "test-balls-step", [this] { logic->OnPhysicsStep(); });
    e.AddHook(tt::Phase::Update, "test-balls-tick", [this] { logic->OnUpdate_Entitys(frameMs); });
  }

  int CountLog(std::string_view fragment) const {
    int n = 0;
    for (const auto& line : log.Lines())
      if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
  }

  int32_t BoxSize(int32_t value) const { return int32_t(logic->GetBallBox(value)->GetAllActiveBall().size()); }
  int LastStepCalls() const { return int(std::count(stand.requests.begin(), stand.requests.end(), "LastStep")); }

  StandInContext stand;
  LevelContext context;
  std::unique_ptr<LevelLogic> level;
  std::unique_ptr<BallLogic> logic;
  bool& running = stand.running;
  bool& gameWin = stand.gameWin;
  bool& hudCanDrop = stand.canDrop;
  std::vector<int32_t>& energy = stand.energy;
  std::vector<int32_t>& comboEnergy = stand.comboEnergy;
  std::vector<int32_t>& banners = stand.banners;
  std::vector<PlayedEffect>& effects = stand.effects;
  bool driving = false;
  float frameMs = 25;
};

inline bool Near(tt::Vector3 a, tt::Vector3 b, float eps = 1e-3f) {
  return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
}

}  // namespace game::test
