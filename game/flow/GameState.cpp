/*
 * Keeps the one top-level state machine and the last requested run state, and passes state changes
 * and fixed steps on to the machine. LanuchGameState must come first: before it there is no
 * machine, and SetRunState only records the value. Frame updates do not pass through GameState;
 * they reach the machine by an event on the TimeMgr.
 */
#include "game/flow/GameState.h"

#include "Frame/time/TimeMgr.h"
#include "engine/core/ProcessState.h"
#include "game/flow/GameStates.h"

namespace {
tt::ResettableStatic<EGameState> g_runState{EGameState::None};
// Clearing `hooked` with the machine lets the first call after a reset register the hook again.
std::unique_ptr<CurrentGameState>& Current() {
  static std::unique_ptr<CurrentGameState> c;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    tt::ProcessState::OnReset([] {
      c.reset();
      hooked = false;
    });
  }
  return c;
}
}  // namespace

CurrentGameState::CurrentGameState() {
  // Added in this order; every state is owned by the machine for the whole run.
  m_FSMMachine.AddState(static_cast<int32_t>(EGameState::Enter), std::make_unique<GameStateEnter>(this));
  if (auto* tm = Utils::Time::TimeMgr::Instance())
    tm->AddEvent(Utils::Time::TimeState::Float, [this](int32_t i, float ms) { OnUpdate(i, ms); });
}

void CurrentGameState::SetFSMState(EGameState s, const tt::Objects& objects) { m_FSMMachine.SetFsmState(static_cast<int32_t>(s), objects); }
void CurrentGameState::RemoveState(EGameState id) { m_FSMMachine.RemoveState(static_cast<int32_t>(id)); }
void CurrentGameState::OnUpdate(int32_t, float ms) { m_FSMMachine.OnUpdate(ms); }
void CurrentGameState::OnFixedUpdate(float ms) { m_FSMMachine.OnFixedUpdate(ms); }

EGameState GameState::_RunState() { return g_runState.get(); }
CurrentGameState* GameState::m_CurrentGameState() { return Current().get(); }

void GameState::LanuchGameState() {
  // The machine must stand before Enter is requested, or the request would be recorded without
  // entering the state.
  Current() = std::make_unique<CurrentGameState>();
  SetRunState(EGameState::Enter, {});
}

void GameState::SetRunState(EGameState s, const tt::Objects& objects) {
  // Written first, so it shows the last request even when the machine ignores it.
  g_runState = s;
  if (auto* c = Current().get()) c->SetFSMState(s, objects);
}

void GameState::OnFixedUpdate(float ms) {
  if (auto* c = Current().get()) c->OnFixedUpdate(ms);
}

void GameState::OnApplicationPause(bool value) {
  if (auto* c = Current().get()) c->OnApplicationPause(value);
}
