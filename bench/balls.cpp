// A full board at rest (80 balls of 2, 4 and 8 on 30 obstacles, real templates,
// merges off): the cost of one headless frame of the ball logic and the physics.
//   BM_BoardFrame      a whole frame: the pair search on the physics step, the step
//                      itself, contacts, the ball logic's tick, and the rest of the
//                      frame (tweens, animators, trails)
//   BM_BoardFrameAwake the same with every ball woken each frame: the heap
//                      simulates in full, as in the frames after a drop or a merge
//   BM_BallLogicOnly   the pair search and the tick alone, on the same board
//   BM_BoardScale      a whole frame for 20 ... 320 balls, of mixed values or all
//                      of one value (the pair search's worst case)
// Each repetition builds a fresh board and runs 150 frames (3 s) of it; the median
// over repetitions is reported, in microseconds per frame.
#include <benchmark/benchmark.h>

#include "bench/kit/FullBoard.h"
#include "engine/app/Engine.h"

namespace {

using bench::FullBoard;

bool Ready(benchmark::State& state, const FullBoard& board) {
  if (board.error().empty()) return true;
  state.SkipWithError(board.error().c_str());
  return false;
}

void Count(benchmark::State& state, FullBoard& board) {
  state.counters["balls"] = board.balls();
  state.counters["obstacles"] = board.obstacles();
  state.counters["awake"] = board.awakeBalls();
}

void BM_BoardFrame(benchmark::State& state) {
  FullBoard board;
  if (!Ready(state, board)) return;
  board.DriveBallLogic();
  for (auto _ : state) tt::Engine::Get().RunFrame(FullBoard::kFrameSeconds);
  Count(state, board);
}
BENCHMARK(BM_BoardFrame)->Iterations(150)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_BoardFrameAwake(benchmark::State& state) {
  FullBoard board;
  if (!Ready(state, board)) return;
  board.DriveBallLogic();
  for (auto _ : state) {
    board.WakeBalls();
    tt::Engine::Get().RunFrame(FullBoard::kFrameSeconds);
  }
  Count(state, board);
}
BENCHMARK(BM_BoardFrameAwake)->Iterations(150)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_BallLogicOnly(benchmark::State& state) {
  FullBoard board;
  if (!Ready(state, board)) return;
  auto& e = tt::Engine::Get();
  for (auto _ : state) {
    board.logic().OnPhysicsStep();
    board.logic().OnUpdate_Entitys(float(FullBoard::kFrameSeconds * 1000));
    state.PauseTiming();
    e.RunFrame(FullBoard::kFrameSeconds);  // physics and the rest of the frame, untimed
    state.ResumeTiming();
  }
  Count(state, board);
}
BENCHMARK(BM_BallLogicOnly)->Iterations(150)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// args: balls, one value (0/1)
void BM_BoardScale(benchmark::State& state) {
  FullBoard board({.balls = int(state.range(0)), .oneValue = state.range(1) != 0});
  if (!Ready(state, board)) return;
  board.DriveBallLogic();
  for (auto _ : state) tt::Engine::Get().RunFrame(FullBoard::kFrameSeconds);
  Count(state, board);
}
BENCHMARK(BM_BoardScale)
    ->ArgNames({"balls", "oneValue"})
    ->ArgsProduct({{20, 40, 80, 160, 320}, {0, 1}})
    ->Iterations(150)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
