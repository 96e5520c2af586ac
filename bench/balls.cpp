// A board of 80 balls of mixed values falling into a heap and settling: the cost of
// one frame of the ball logic plus one physics step.
//   BM_BoardFrame      a whole headless frame: the pair search on the physics step,
//                      the step itself, contacts, the ball logic's tick, and the
//                      rest of the frame (tweens, animators, trails, model arrivals)
//   BM_BallLogicOnly   the pair search and the tick alone, on the same board
// Each repetition builds a fresh board and runs 150 frames (3 s) of it; the median
// over repetitions is reported, in microseconds per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "Frame/app/CommonRoot.h"
#include "engine/anim/AnimComponents.h"
#include "engine/app/Engine.h"
#include "engine/assets/Template.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Components.h"
#include "game/balls/Ball.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/BallLogic.h"
#include "game/balls/BallPools.h"
#include "game/rules/HitSorceDataMgr.h"
#include "game/rules/LevelLogic.h"

namespace {

using namespace game;

constexpr double kFrameSeconds = 0.02;

struct Board {
  std::unique_ptr<LevelLogic> level;
  std::unique_ptr<BallLogic> logic;

  Board() {
    tt::ProcessState::Reset();
    tt::Logger::SetConsole(false);
    tt::Random::InitState(2024);
    tt::Files::SetAssetRoot(tt::Files::DefaultAssetRoot(nullptr));
    tt::LinkPhysicsComponents();
    tt::LinkRenderComponents();
    tt::LinkAnimComponents();
    tt::LinkAssetComponents();
    LinkEntityComponents();
    LinkEntityPools();
    LinkBallPools();
    for (auto* slot : {&CommonRoot::Balls, &CommonRoot::BallNumber, &CommonRoot::BallTrailRender, &CommonRoot::Pools,
                       &CommonRoot::EffectRoot3D})
      *slot = tt::GameObject::Create("Root")->transform();
    BallDataMgr::Get().ReadyBallData();
    HitSorceDataMgr::Instance().ReadyData();
    Frames(3);
    auto wall = [](tt::Vector3 c, tt::Vector3 size) {
      auto* go = tt::GameObject::Create("Wall");
      go->transform()->setPosition(c);
      go->AddComponent<tt::BoxCollider>()->setSize(size);
    };
    wall({-4.9f, 0, 0}, {1, 30, 4});
    wall({4.9f, 0, 0}, {1, 30, 4});
    wall({0, -7, 0}, {12, 1, 4});

    level = std::make_unique<LevelLogic>();
    level->m_Step = 100;
    logic = std::make_unique<BallLogic>();
    logic->SetLevelLogic(level.get());
    logic->hooks.IsRunning = [] { return true; };
    logic->hooks.PlayEffect = nullptr;
    logic->hooks.ShowBanner = nullptr;
    std::vector<BallLogic::BallPtr> balls;
    for (int i = 0; i < 80; ++i) {
      const int32_t value = 2 << tt::Random::Range(0, 7);  // 2 ... 128
      auto b = logic->CreateABall(value);
      b->SetMeshPosition({-3.6f + 1.2f * float(i % 7), -4.5f + 1.6f * float(i / 7), 0});
      b->SetFSMState(BallState::BallIdle);
      logic->AddActiveBall(b);
      balls.push_back(b);
    }
    Frames(3);
    for (auto& b : balls) b->AddPhysics();
  }
  ~Board() {
    logic.reset();
    level.reset();
    tt::ProcessState::Reset();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) tt::Engine::Get().RunFrame(kFrameSeconds);
  }
};

void BM_BoardFrame(benchmark::State& state) {
  Board board;
  auto& e = tt::Engine::Get();
  e.AddHook(tt::Phase::Fixed, "bench-balls-step", [&] { board.logic->OnPhysicsStep(); });
  e.AddHook(tt::Phase::Update, "bench-balls-tick", [&] { board.logic->OnUpdate_Entitys(20); });
  for (auto _ : state) e.RunFrame(kFrameSeconds);
  state.counters["balls"] = board.logic->BallCount();
}
BENCHMARK(BM_BoardFrame)->Iterations(150)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_BallLogicOnly(benchmark::State& state) {
  Board board;
  auto& e = tt::Engine::Get();
  for (auto _ : state) {
    board.logic->OnPhysicsStep();
    board.logic->OnUpdate_Entitys(20);
    state.PauseTiming();
    e.RunFrame(kFrameSeconds);  // physics and the rest of the frame, untimed
    state.ResumeTiming();
  }
  state.counters["balls"] = board.logic->BallCount();
}
BENCHMARK(BM_BallLogicOnly)->Iterations(150)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
