/*
 * Keeps the last requested run state beside the state machine that acts on it. LanuchGameState
 * builds the machine and requests Enter; later requests go through SetRunState. The time manager's
 * Float event drives OnUpdate, while fixed updates and pauses are passed in through GameState. The
 * installer must be set before LanuchGameState, because only the constructor of CurrentGameState
 * reads it.
 */
#include "game/hub/GameState.h"

#include "Frame/time/TimeMgr.h"
#include "engine/core/ProcessState.h"

namespace game {

namespace {
tt::ResettableStatic<EGameState> g_runState{EGameState::None};

struct MachineSlot : tt::Singleton<MachineSlot> {
  std::unique_ptr<CurrentGameState> current;
  CurrentGameState::StateInstaller installer;
};
}  // namespace

void CurrentGameState::SetStateInstaller(StateInstaller installer) { MachineSlot::Instance().installer = std::move(installer); }

CurrentGameState::CurrentGameState() {
  // During this call m_CurrentGameState() does not return this machine yet, so the installer has
  // to add its states through its argument.
  if (const auto& install = MachineSlot::Instance().installer) install(*this);
  if (auto* tm = Utils::Time::TimeMgr::Instance())
    tm->AddEvent(Utils::Time::TimeState::Float, [this](int32_t i, float ms) { OnUpdate(i, ms); });
}

void CurrentGameState::AddState(EGameState id, std::unique_ptr<FSM::FSMStateBase> state) {
  m_FSMMachine.AddState(static_cast<int32_t>(id), std::move(state));
}
void CurrentGameState::SetFSMState(EGameState s, const tt::Objects& objects) { m_FSMMachine.SetFsmState(static_cast<int32_t>(s), objects); }
void CurrentGameState::RemoveState(EGameState id) { m_FSMMachine.RemoveState(static_cast<int32_t>(id)); }
void CurrentGameState::OnUpdate(int32_t, float ms) { m_FSMMachine.OnUpdate(ms); }
void CurrentGameState::OnFixedUpdate(float ms) { m_FSMMachine.OnFixedUpdate(ms); }
FSM::FSMStateBase* CurrentGameState::GetState(EGameState id) const { return m_FSMMachine.GetState(static_cast<int32_t>(id)); }

EGameState GameState::_RunState() { return g_runState.get(); }
CurrentGameState* GameState::m_CurrentGameState() {
  // Null until LanuchGameState has stored a machine; the forwarding calls then do nothing.
  return MachineSlot::Exists() ? MachineSlot::Instance().current.get() : nullptr;
}

void GameState::LanuchGameState() {
  MachineSlot::Instance().current = std::make_unique<CurrentGameState>();
  // The machine must be stored first, or Enter would only be recorded and no state would start.
  SetRunState(EGameState::Enter, {});
}

void GameState::SetRunState(EGameState s, const tt::Objects& objects) {
  // Written first, so it shows the last request even when the machine ignores it.
  g_runState = s;
  if (auto* c = m_CurrentGameState()) c->SetFSMState(s, objects);
}

void GameState::OnFixedUpdate(float ms) {
  if (auto* c = m_CurrentGameState()) c->OnFixedUpdate(ms);
}

void GameState::OnApplicationPause(bool value) {
  if (auto* c = m_CurrentGameState()) c->OnApplicationPause(value);
}

}  // namespace game
