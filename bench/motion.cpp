// The motion layer under a busy frame: 500 running tweens and 20 particle systems.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/app/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/tween/TransformTweens.h"

using namespace tt;

namespace {

constexpr float kFrame = 0.025f;

// Starts `count` endless tweens, each on its own object, in four kinds by turns: 500 gives 125 of
// each. All loop without end, so the load stays constant however many iterations run.
void StartTweens(int count) {
  for (int i = 0; i < count; ++i) {
    Transform* t = GameObject::Create("t")->transform();
    switch (i % 4) {
      case 0: DOLocalMove(t, {1, 2, 3}, 1.0f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo); break;
      case 1: DOScale(t, 1.5f, 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo); break;
      // A turn of 360 degrees ends where it began, so the mode has to ask for the full turn; the
      // shortest way would be no motion.
      case 2: DOLocalRotate(t, {0, 0, 360}, 2.0f, RotateMode::FastBeyond360).SetLoops(-1); break;
      default:
        Sequence::Create()
            .Append(DOLocalMoveY(t, 1, 0.5f))
            .AppendInterval(0.1f)
            .Append(DOLocalMoveY(t, 0, 0.5f))
            .AppendCallback([] {})
            .SetLoops(-1);
    }
  }
}

std::vector<ParticleSystem*> StartParticles(int count) {
  std::vector<ParticleSystem*> out;
  for (int i = 0; i < count; ++i) {
    GameObject* g = GameObject::Create("fx");
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->SetCapacity(256);
    // With lifetimes of 0.8 to 1.2 s, this rate keeps about 100 particles alive and at most about
    // 120, well below the capacity of 256, so the cap does not thin out the steady stream.
    ps->rateOverTime = 100;
    ps->startLifetime = {0.8f, 1.2f};
    ps->startSpeed = {1, 3};
    ps->gravityModifier = 0.5f;
    ps->colorOverLifetime = {{{0.0f, Color::white()}, {1.0f, Color::clear()}}};
    ps->bursts.push_back({0, 20, 20, 1, 0});
    ps->Play();
    out.push_back(ps);
  }
  return out;
}

void BM_Tweens500(benchmark::State& state) {
  ProcessState::Reset();
  Random::InitState(1);
  StartTweens(500);
  // 80 frames of 25 ms make 2 s, as long as the slowest loop, so the timed part measures tweens
  // already under way, not their first start.
  for (int i = 0; i < 80; ++i) Tween::Update(kFrame, kFrame);  // warm
  for (auto _ : state) Tween::Update(kFrame, kFrame);
  state.counters["tweens"] = Tween::PlayingCount();
  ProcessState::Reset();
}
BENCHMARK(BM_Tweens500);

void BM_Particles20(benchmark::State& state) {
  ProcessState::Reset();
  Random::InitState(1);
  auto systems = StartParticles(20);
  // These 2 s exceed the longest lifetime of 1.2 s, so particles die as well as spawn by the time
  // measuring begins. Calling Simulate directly leaves the rest of the engine frame out.
  for (int i = 0; i < 80; ++i)
    for (auto* ps : systems) ps->Simulate(kFrame);
  int live = 0;
  for (auto _ : state)
    for (auto* ps : systems) ps->Simulate(kFrame);
  // Counted after the timed loop and before the reset, while the systems still exist.
  for (auto* ps : systems) live += ps->particleCount();
  state.counters["particles"] = live;
  ProcessState::Reset();
}
BENCHMARK(BM_Particles20);

// A whole engine frame with the motion load (500 tweens, 20 systems, 20 trails).
void BM_MotionFrame(benchmark::State& state) {
  ProcessState::Reset();
  Random::InitState(1);
  StartTweens(500);
  StartParticles(20);
  for (int i = 0; i < 20; ++i) {
    GameObject* g = GameObject::Create("trail");
    g->AddComponent<TrailRenderer>()->time = 0.3f;
    // The endless back and forth keeps the trails changing; an object at rest would leave its
    // trail nothing to draw. These moves add 20 tweens to the 500.
    DOMove(g->transform(), {4, 4, 0}, 0.8f).SetLoops(-1, LoopType::Yoyo);
  }
  for (int i = 0; i < 80; ++i) Engine::Get().RunFrame(kFrame);
  for (auto _ : state) Engine::Get().RunFrame(kFrame);
  ProcessState::Reset();
}
BENCHMARK(BM_MotionFrame);

}  // namespace
