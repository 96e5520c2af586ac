/*
 * Drives the whole program one frame at a time. RunFrame advances the clock, turns scaled time
 * into fixed steps through an accumulator, and runs world updates and the hooks of each phase
 * between them. Pause and Quit pass lifecycle events to the world, while the stop flag lives
 * outside the engine object and so outlasts it.
 */
#include "engine/app/Engine.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Scene.h"

namespace tt {

namespace {
Engine* g_engine = nullptr;
std::atomic<bool> g_stopSignalled{false};
// A signal handler may touch an atomic only if it is lock-free, since a lock could be held by the
// very code it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

void Engine::SignalStop() { g_stopSignalled.store(true, std::memory_order_relaxed); }
bool Engine::StopSignalled() { return g_stopSignalled.load(std::memory_order_relaxed); }
void Engine::ClearStopSignal() { g_stopSignalled.store(false, std::memory_order_relaxed); }

Engine& Engine::Get() {
  if (!g_engine) {
    g_engine = new Engine();
    // A reset deletes the engine along with its hooks, so no reference from Get() may be kept
    // across one; the next call builds a new engine.
    ProcessState::OnReset([] {
      delete g_engine;
      g_engine = nullptr;
      Time::Reset();
    });
  }
  return *g_engine;
}

int Engine::AddHook(Phase phase, std::string name, Hook hook) {
  int id = nextHookId_++;
  hooks_[static_cast<int>(phase)].push_back({id, phase, std::move(name), std::move(hook)});
  return id;
}

void Engine::RemoveHook(int id) {
  // Ids are unique across phases, so all lists are searched; an unknown id removes nothing.
  for (auto& list : hooks_) std::erase_if(list, [&](const HookEntry& h) { return h.id == id; });
}

void Engine::RunPhase(Phase p) {
  auto& list = hooks_[static_cast<int>(p)];
  for (size_t i = 0; i < list.size(); ++i) {
    // Each hook has its own try, so one that throws does not cost the later ones their turn.
    try {
      list[i].fn();
    } catch (const std::exception& e) {
      Logger::Error(list[i].name + ": " + e.what());
    } catch (...) {
      Logger::Error(list[i].name + ": unknown exception");
    }
  }
}

// After a first 25 ms frame at scale 1, one step leaves 5 ms, giving 0.005 / 0.02 = 0.25.
float Engine::fixedStepAlpha() const { return static_cast<float>(accumulator_ / Time::kFixedDeltaTime); }

void Engine::RunFrame(double realDelta) {
  Time::BeginFrame(realDelta);
  ++frames_;
  World& world = World::Get();

  RunPhase(Phase::Deliver);
  RunPhase(Phase::Input);

  accumulator_ += std::min<double>(Time::deltaTime(), Time::kMaximumDeltaTime);
  // A small epsilon so 20 ms frames of float time step exactly once.
  while (accumulator_ + 1e-9 >= Time::kFixedDeltaTime) {
    accumulator_ -= Time::kFixedDeltaTime;
    Time::SetInFixedStep(true);
    world.RunFixedUpdate();
    RunPhase(Phase::Fixed);
    RunPhase(Phase::Physics);
    RunPhase(Phase::Contacts);
    Time::SetInFixedStep(false);
    ++physicsSteps_;
  }
  // The epsilon can let a step start a hair early and leave a tiny negative remainder.
  if (accumulator_ < 0) accumulator_ = 0;

  world.RunUpdate();
  RunPhase(Phase::Update);
  Routines::Tick();
  RunPhase(Phase::Routines);
  RunPhase(Phase::Tweens);
  RunPhase(Phase::Animators);
  RunPhase(Phase::Particles);
  RunPhase(Phase::Trails);
  RunPhase(Phase::Late);
  RunPhase(Phase::Render);
  world.FlushDestroyed();
}

void Engine::Pause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  World::Get().BroadcastPause(paused);
}

void Engine::Quit() {
  if (quitDone_) return;
  // Set before the broadcasts, so a component that calls Quit from its handler does not start them
  // again.
  quitDone_ = true;
  // Desktops close without a platform pause, and what changed since an earlier
  // pause (hearts bought, a retry) is not written yet: the pause writes run at
  // every quit, paused or not.
  paused_ = true;
  World::Get().BroadcastPause(true);
  World::Get().BroadcastQuit();
}

}  // namespace tt
