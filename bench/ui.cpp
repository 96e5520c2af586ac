// The UI pass on a full in-level HUD (about 60 nodes): layout and draw list, hit
// testing, and a whole frame of pointer dispatch.
#include <benchmark/benchmark.h>

#include "engine/core/ProcessState.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/tests/HudFixture.h"

namespace {

using namespace tt;

struct Scene {
  Scene() {
    ProcessState::Reset();
    hud = hud::BuildHud();
    UISystem::Get().Rebuild();
  }
  ~Scene() { ProcessState::Reset(); }
  hud::Hud hud;
};

// Bands sliding every frame: each frame re-lays out and rebuilds the draw list.
void BM_HudLayoutAndDrawList(benchmark::State& state) {
  Scene s;
  float x = 0;
  for (auto _ : state) {
    x = x > 100 ? 0 : x + 1;
    for (RectTransform* b : s.hud.bands) b->setAnchoredPosition({x, b->anchoredPosition().y});
    UISystem::Get().Rebuild();
    benchmark::DoNotOptimize(UISystem::Get().drawList().data());
  }
  state.counters["nodes"] = s.hud.nodes;
  state.counters["items"] = double(UISystem::Get().drawList().size());
}
BENCHMARK(BM_HudLayoutAndDrawList);

// Sixteen raycasts over the screen, topmost first.
void BM_HudHitTest16(benchmark::State& state) {
  Scene s;
  Vector2 pts[16];
  for (int i = 0; i < 16; ++i) pts[i] = {float(60 + (i % 4) * 300), float(100 + (i / 4) * 550)};
  int hits = 0;
  for (auto _ : state) {
    for (auto& p : pts) {
      UIHit h;
      hits += UISystem::Get().Raycast(p, h);
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_HudHitTest16);

// One frame as the loop runs it: latch input (a finger dragging on the board),
// rebuild, raycast and dispatch.
void BM_HudPointerFrame(benchmark::State& state) {
  Scene s;
  ScriptedInput input;
  input.Press({540, 1000});
  Input::Latch();
  EventSystem::Get().Process();
  float x = 540;
  for (auto _ : state) {
    x = x > 900 ? 200 : x + 7;
    input.MoveTo({x, 1000});
    Input::Latch();
    EventSystem::Get().Process();
  }
}
BENCHMARK(BM_HudPointerFrame);

}  // namespace
