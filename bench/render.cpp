// Frame time of the goal scene under the GL renderer: a full board (80 balls with
// their numbers on 30 obstacles, the level's frame, panel and backdrop) drawn
// from the real templates, at a phone-sized window and at the design resolution,
// with and without the buffer swap. Counters: draw calls, renderers drawn,
// program switches, balls drawn as sphere impostors per frame, and cpu_ms: the
// CPU time of all threads per frame (the rasteriser's workers included).
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/bench/bench_render
// TT_BENCH_SHOTS=DIR also writes DIR/board_<w>x<h>.png of each size (to compare
// the look before and after a renderer change).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "bench/kit/FullBoard.h"
#include "engine/app/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"

namespace {

using namespace tt;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// args: window width, height, present (0/1)
void BM_FullBoard(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const bool present = state.range(2) != 0;
  bench::FullBoard board;  // resets the process: the window opens after it
  WindowOptions o;
  o.width = w;
  o.height = h;
  o.resizable = false;
  o.targetFps = 0;
  if (!Platform::Open(o) || !Render::Start()) {
    state.SkipWithError("no display / OpenGL");
    return;
  }
  if (!board.error().empty()) {
    state.SkipWithError(board.error().c_str());
    return;
  }
  bench::FullBoard::Frames(5);  // warm: uploads, glyphs
  Render::Finish();
  if (const char* dir = std::getenv("TT_BENCH_SHOTS"); dir && present)
    Render::SaveScreenshot(std::string(dir) + "/board_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
  // All threads' CPU time too: the rasteriser's workers do most of the work, and
  // unlike the wall time it hardly depends on what else the machine runs.
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    Render::RenderNow();
    if (present) Platform::Present();
    Render::Finish();
  }
  state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpu0) * 1e3 / double(state.iterations());
  const RenderStats& s = Render::stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["objects"] = s.objects;
  state.counters["programs"] = s.programSwitches;
  state.counters["spheres"] = s.spheres;
  state.counters["balls"] = board.balls();
  Platform::Close();
}

BENCHMARK(BM_FullBoard)
    ->ArgNames({"w", "h", "present"})
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
