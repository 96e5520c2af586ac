// The framework kit's per-frame paths: the scheduler tick and a message dispatch.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Frame/fsm/FSMMachine.h"
#include "Frame/messages/MessageCtrl.h"
#include "Frame/pools/PoolMgr.h"
#include "Frame/time/TimeMgr.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

namespace {

using Utils::Time::TimeMgr;
using Utils::Time::TimeState;

// A tick with the game's shape: the sentinel plus a few timers, the game state
// (Float) and `shares` Share callbacks.
void BM_TimeMgrTick(benchmark::State& state) {
  // The reset comes before the objects are made, so nothing left by an earlier bench adds to the
  // tick; the one at the end does the same for the next bench.
  tt::ProcessState::Reset();
  tt::Logger::SetConsole(false);
  auto* root = tt::GameObject::Create("MainScript");
  auto* mgr = root->AddComponent<TimeMgr>();
  float sink = 0;
  // The callbacks add to `sink`, which is consumed after the loop, so their work cannot be dropped
  // as unused.
  mgr->AddEvent(TimeState::Float, [&](int32_t, float d) { sink += d; });
  for (int64_t i = 0; i < state.range(0); ++i) mgr->AddEvent(TimeState::Share, [&](int32_t, float d) { sink += d; });
  for (int i = 0; i < 4; ++i) TimeMgr::AddInterEvent([&](int32_t, float) { sink += 1; }, 100 * (i + 1), -1);
  for (auto _ : state) {
    // The clock moves on 25 ms before each tick. Without this the timers would see no time pass
    // between iterations.
    tt::Time::BeginFrame(0.025);
    mgr->Tick();
  }
  benchmark::DoNotOptimize(sink);
  tt::ProcessState::Reset();
}
BENCHMARK(BM_TimeMgrTick)->Arg(4)->Arg(16);

// A listener for one message. `count` sums message ids, not messages: it only gives the handler a
// visible effect.
class Counter : public IEventLister {
 public:
  std::vector<uint16_t> msgIds() const override { return {GameRunMes::Drag}; }
  void ProcessEvent(const MessageBody& msg) override { count += msg.msgId; }
  int64_t count = 0;
};

// One post of the HUD's drag message to `listeners` controllers.
void BM_MessageDispatch(benchmark::State& state) {
  tt::ProcessState::Reset();
  tt::Logger::SetConsole(false);
  // Listeners are registered by raw pointer. Holding them through unique_ptr keeps their addresses
  // fixed while the vector grows, and the vector outlives the final reset.
  std::vector<std::unique_ptr<Counter>> ls;
  for (int64_t i = 0; i < state.range(0); ++i) {
    ls.push_back(std::make_unique<Counter>());
    ls.back()->RegistEventListen(ls.back().get());
  }
  for (auto _ : state) MessageSend::Send(GameRunMes::Drag);
  // back() needs at least one listener, so the arguments below must stay above zero.
  benchmark::DoNotOptimize(ls.back()->count);
  tt::ProcessState::Reset();
}
BENCHMARK(BM_MessageDispatch)->Arg(1)->Arg(4);

// Reset and Dispose do nothing, which leaves the pool's own cost. The enum is written ::PoolType
// because the method of the same name hides it inside the class.
class Pooled : public IPool {
 public:
  ::PoolType PoolType() const override { return ::PoolType::CommonBall; }
  void Reset() override {}
  void Dispose() override {}
};

void BM_PoolGetReset(benchmark::State& state) {
  tt::ProcessState::Reset();
  PoolMgr::RegisterType(PoolType::CommonBall, [] { return std::make_shared<Pooled>(); });
  // One round trip before timing keeps the first object's creation out of the measurement.
  PoolMgr::Reset(PoolMgr::Get(PoolType::CommonBall));
  for (auto _ : state) {
    auto p = PoolMgr::Get(PoolType::CommonBall);
    PoolMgr::Reset(p);
  }
  PoolMgr::UnregisterType(PoolType::CommonBall);
  tt::ProcessState::Reset();
}
BENCHMARK(BM_PoolGetReset);

}  // namespace
