// Frame render time of the board scene (lit spheres with number labels) under
// the GL renderer, at the default window and at the design resolution.
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/bench/bench_render
#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/Platform.h"
#include "engine/render/DemoScene.h"
#include "engine/render/Render.h"

namespace {

using namespace tt;

// args: window width, height, balls, labels (0/1), present (0/1)
void BM_RenderFrame(benchmark::State& state) {
  ProcessState::Reset();
  Logger::SetConsole(false);
  WindowOptions o;
  o.width = int(state.range(0));
  o.height = int(state.range(1));
  o.resizable = false;
  o.targetFps = 0;
  if (!Platform::Open(o) || !Render::Start()) {
    state.SkipWithError("no display / OpenGL");
    return;
  }
  DemoScene::Build(int(state.range(2)), state.range(3) != 0);
  const bool present = state.range(4) != 0;
  for (int i = 0; i < 5; ++i) Engine::Get().RunFrame(0.025);  // warm: uploads, glyphs
  Render::Finish();
  for (auto _ : state) {
    Render::RenderNow();
    if (present) Platform::Present();
    Render::Finish();
  }
  state.counters["drawCalls"] = Render::stats().drawCalls;
  state.counters["objects"] = Render::stats().objects;
  ProcessState::Reset();
}

BENCHMARK(BM_RenderFrame)
    ->ArgNames({"w", "h", "balls", "labels", "present"})
    ->Args({540, 960, 150, 1, 0})
    ->Args({540, 960, 150, 0, 0})
    ->Args({1080, 1920, 150, 1, 0})
    ->Args({1080, 1920, 150, 0, 0})
    ->Args({540, 960, 150, 1, 1})
    ->Args({1080, 1920, 150, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

