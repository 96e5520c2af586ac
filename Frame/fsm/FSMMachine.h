#pragma once
// The state machine kit of the game states, balls and obstacles. A machine keeps its
// states by integer id, has at most one current state and forwards its owner's time
// steps to it. Arguments of a switch travel as boxed arrays.
//
// The machine owns every state ever added to it until the machine itself goes:
// RemoveState only drops the id from the table, so a state that removes itself while
// it runs (or while it exits) stays valid, and a removed current state keeps getting
// time steps until the machine switches away.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Box.h"

namespace FSM {

class FSMStateBase {
 public:
  virtual ~FSMStateBase() = default;
  virtual void OnEnter(const tt::Objects& objects) = 0;
  virtual void OnUpdate(float _millisecond) = 0;
  virtual void OnLateUpdate(float _millisecond) = 0;
  virtual void OnFixedUpdate(float _millisecond) = 0;
  virtual void OnExit(const tt::Objects& objects) = 0;
};

// A state bound to its owner at construction. The owner outlives its machine.
template <class T>
class StateBase : public FSMStateBase {
 public:
  explicit StateBase(T* _owner) : owner_(_owner) {}
  T* Owner() const { return owner_; }
  virtual int32_t StateID() const = 0;

 private:
  T* owner_;
};

class FSMMachine {
 public:
  // The first registration of an id wins; later ones are ignored.
  void AddState(int32_t _id, std::unique_ptr<FSMStateBase> _fsm);
  // Registers a state under the id it answers itself.
  template <class S>
    requires requires(const S& s) { s.StateID(); }
  void AddState(std::unique_ptr<S> _fsm) {
    const int32_t id = _fsm ? _fsm->StateID() : 0;
    AddState(id, std::move(_fsm));
  }
  // Drops the id from the table; does not exit or clear the current state.
  void RemoveState(int32_t _id);
  void SetFsmState(int32_t _id, const tt::Objects& objects = {});

  void OnUpdate(float _millisecond);
  void OnLateUpdate(float _millisecond);
  void OnFixedUpdate(float _millisecond);

  FSMStateBase* m_currentFsm = nullptr;
  std::unordered_map<int32_t, FSMStateBase*> States;

  FSMStateBase* GetState(int32_t _id) const;
  bool HasState(int32_t _id) const { return States.count(_id) != 0; }

 private:
  std::vector<std::unique_ptr<FSMStateBase>> owned_;
};

}  // namespace FSM
