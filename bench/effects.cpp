// Effect and banner bookkeeping under load: a burst of impacts and merges played
// and collected every frame, and a combo banner shown and ended, all warm.
#include <benchmark/benchmark.h>

#include "Frame/app/CommonRoot.h"
#include "engine/anim/AnimComponents.h"
#include "engine/app/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/physics/Physics.h"
#include "engine/render/Components.h"
#include "game/entities/EffectMgr.h"
#include "game/entities/MomentEntity.h"

using namespace game;

namespace {

constexpr float kFrameMs = 25;

void Boot() {
  tt::ProcessState::Reset();
  tt::Logger::SetConsole(false);
  tt::Files::SetAssetRoot(tt::Files::DefaultAssetRoot(nullptr));
  tt::LinkAnimComponents();
  tt::LinkRenderComponents();
  tt::LinkPhysicsComponents();
  LinkEntityComponents();
  LinkEntityPools();
  CommonRoot::EffectRoot3D = tt::GameObject::Create("EffectRoot3D")->transform();
  CommonRoot::Pools = tt::GameObject::Create("Pools")->transform();
}

// Eight impacts and two merges a frame, each 0.5 s long: about 200 particles
// in flight once warm.
void BM_EffectsBusyFrame(benchmark::State& state) {
  Boot();
  auto frame = [](int i) {
    for (int k = 0; k < 8; ++k)
      EffectMgr::PlayEffect(static_cast<EffectType>(1 + (i + k) % 11), EffectDimensionality::_3D,
                            {float(k) - 4, float(i % 10) - 5, 0}, tt::Vector3{}, 0.5f);
    for (int k = 0; k < 2; ++k)
      EffectMgr::PlayEffect(EffectType::eff_heqiu, EffectDimensionality::_3D, {0, float(k), 0}, tt::Vector3{}, 0.5f);
    EffectMgr::Instance().UpdateState(0, kFrameMs);
  };
  for (int i = 0; i < 200; ++i) {
    frame(i);
    tt::Engine::Get().RunFrame(kFrameMs / 1000);  // templates arrive
  }
  int i = 0;
  for (auto _ : state) frame(i++);
  int instances = 0;
  for (auto& [type, fx] : EffectMgr::Instance().allEffects) instances += fx->InstanceCount();
  state.counters["instances"] = instances;
  tt::ProcessState::Reset();
}
BENCHMARK(BM_EffectsBusyFrame);

// One combo banner shown and ended (the model reused from the idle list).
void BM_ComboBannerShowAndEnd(benchmark::State& state) {
  Boot();
  for (int i = 0; i < 2; ++i) {
    MomentEntityMgr::CreateMomentEntity(15001, 2, {});
    for (int f = 0; f < 3; ++f) tt::Engine::Get().RunFrame(kFrameMs / 1000);
    MomentEntityMgr::Instance().UpdateState(0, 2000);
  }
  for (auto _ : state) {
    auto banner = MomentEntityMgr::CreateMomentEntity(15001, 2, {});
    benchmark::DoNotOptimize(banner.get());
    MomentEntityMgr::Instance().UpdateState(0, 2000);
  }
  tt::ProcessState::Reset();
}
BENCHMARK(BM_ComboBannerShowAndEnd);

}  // namespace
