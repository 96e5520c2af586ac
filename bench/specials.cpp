// The full board (80 balls on 30 obstacles) with a dynamite, a star and a bottle
// set off so that the dynamite explodes, the star doubles its neighbours and the
// bottle sends its copies in the same frame.
//   BM_SpecialsFrame   that frame: the blasts' area queries, the value changes,
//                      the copies, the pushes, the physics step and the rest
//                      Counters: allocs = operator new calls in that frame, once
//                      a first round has warmed the pools and lists up; warnings
//                      = lines logged then (the kit's obstacles have no entity,
//                      so each one in a blast's reach logs "_obstacle == null")
// Each repetition builds a fresh board; the median over repetitions is reported.
#include <benchmark/benchmark.h>

#include "bench/kit/FullBoard.h"
#include "engine/alloc/AllocationCount.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "game/balls/SpecialBall.h"

namespace {

using bench::FullBoard;

// The obstacle owner the special balls tell that they went off.
class QuietOwner : public game::IObstacleOwner {
 public:
  std::shared_ptr<game::Obstacle> CreateObstalce(const TXTData::TLevelPos&, bool) override { return nullptr; }
  void AddObstacle(game::Obstacle*) override {}
  void RemoveObstacle(game::Obstacle*) override {}
  void ResfeshIronChainState() override {}
};

constexpr int kFrameMs = int(FullBoard::kFrameSeconds * 1000);

// Places the three in the heap and sets each off so their moments meet `ahead`
// frames from now.
struct Three {
  std::shared_ptr<game::Ball> bomb, star, bottle;
};
Three PlaceAndArm(FullBoard& board, int& bombAt, int& starAt, int& bottleAt) {
  auto& logic = board.logic();
  auto make = [&](int32_t id, int32_t value, tt::Vector3 pos) {
    auto b = logic.CreateABall(id, value);
    b->SetMeshPosition(pos);
    b->SetFSMState(game::BallState::BallIdle);
    logic.AddActiveBall(b);
    return b;
  };
  Three t{make(11001, 4, {-2.5f, -1, 0}), make(11003, 2, {0, -1, 0}), make(11004, 8, {2.5f, -1, 0})};
  FullBoard::Frames(3);  // models arrive
  for (auto* b : {t.bomb.get(), t.star.get(), t.bottle.get()}) b->AddPhysics();
  // Ticks from the set-off to the moment: 1200 ms, 1400 ms, 300 ms; the set-off
  // frame's own tick and the measured frame's count.
  bombAt = 1200 / kFrameMs - 1;
  starAt = 1400 / kFrameMs - 1;
  bottleAt = 300 / kFrameMs - 1;
  return t;
}

// Runs the frames up to the one where all three act, setting each off in time.
void UpTo(const Three& t, int bombAt, int starAt, int bottleAt) {
  const int last = std::max({bombAt, starAt, bottleAt});
  for (int f = last; f > 0; --f) {
    if (f == bombAt) t.bomb->BeAttack(nullptr, 0);
    if (f == starAt) t.star->BeAttack(nullptr, 0);
    if (f == bottleAt) t.bottle->BeAttack(nullptr, 0);
    FullBoard::Frames(1);
  }
}

void BM_SpecialsFrame(benchmark::State& state) {
  FullBoard board;
  if (!board.error().empty()) {
    state.SkipWithError(board.error().c_str());
    return;
  }
  QuietOwner owner;
  const_cast<game::LevelContext&>(board.logic().Context()).obstacles = &owner;
  board.DriveBallLogic();
  int64_t allocs = 0, warnings = 0;
  bool warm = false;
  for (auto _ : state) {
    state.PauseTiming();
    int bombAt = 0, starAt = 0, bottleAt = 0;
    Three t = PlaceAndArm(board, bombAt, starAt, bottleAt);
    UpTo(t, bombAt, starAt, bottleAt);
    const int64_t before = tt::AllocationCount();
    const int64_t warningsBefore = tt::Logger::WarningCount();
    state.ResumeTiming();
    tt::Engine::Get().RunFrame(FullBoard::kFrameSeconds);
    state.PauseTiming();
    if (warm) {
      allocs = tt::AllocationCount() - before;
      warnings = tt::Logger::WarningCount() - warningsBefore;
    }
    warm = true;
    if (!t.bomb->IsLeaving() || !t.star->IsLeaving() || t.bottle->State() != game::BallState::BallWaitReset)
      state.SkipWithError("the three did not act in the same frame");
    FullBoard::Frames(150);  // copies merge, removals, the board settles
    state.ResumeTiming();
  }
  state.counters["balls"] = board.balls();
  state.counters["allocs"] = double(allocs);
  state.counters["warnings"] = double(warnings);
}
BENCHMARK(BM_SpecialsFrame)->Iterations(4)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
