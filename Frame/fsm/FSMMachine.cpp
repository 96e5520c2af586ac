#include "Frame/fsm/FSMMachine.h"

#include <string>

#include "engine/core/Log.h"

namespace FSM {

void FSMMachine::AddState(int32_t _id, std::unique_ptr<FSMStateBase> _fsm) {
  if (!_fsm) return;
  FSMStateBase* raw = _fsm.get();
  // Kept even when the id is taken, so a pointer the caller still holds stays valid.
  owned_.push_back(std::move(_fsm));
  States.emplace(_id, raw);
}

void FSMMachine::RemoveState(int32_t _id) { States.erase(_id); }

FSMStateBase* FSMMachine::GetState(int32_t _id) const {
  auto it = States.find(_id);
  return it == States.end() ? nullptr : it->second;
}

void FSMMachine::SetFsmState(int32_t _id, const tt::Objects& objects) {
  FSMStateBase* next = GetState(_id);
  if (next && next == m_currentFsm) return;
  if (!next) Log::DebugError("Does not contain this status ID:" + std::to_string(_id));
  if (m_currentFsm) m_currentFsm->OnExit(objects);
  // Set before OnEnter so a state may switch again from inside its own OnEnter.
  m_currentFsm = next;
  if (next) next->OnEnter(objects);
}

void FSMMachine::OnUpdate(float _millisecond) {
  if (m_currentFsm) m_currentFsm->OnUpdate(_millisecond);
}

void FSMMachine::OnLateUpdate(float _millisecond) {
  if (m_currentFsm) m_currentFsm->OnLateUpdate(_millisecond);
}

void FSMMachine::OnFixedUpdate(float _millisecond) {
  if (m_currentFsm) m_currentFsm->OnFixedUpdate(_millisecond);
}

}  // namespace FSM
