#pragma once
// The routine runner on the main object: short delayed calls in scaled game time.
#include <concepts>
#include <functional>

#include "engine/routines/Routine.h"
#include "engine/scene/Scene.h"

using InvokeCB = std::function<void()>;

class IEnumeratorMgr : public tt::Component {
 public:
  // The runner that woke last, or null before boot (and after its object is gone).
  static IEnumeratorMgr* Instance();

  void Awake() override;
  void OnDestroy() override;

  // Calls `cb` (if any) after `secondes` of scaled time. The call is dropped if this
  // component is disabled or destroyed first.
  tt::RoutineId InvokeCall(float secondes, InvokeCB cb);
  // The same for any callable, kept in the routine's own (recycled) frame rather
  // than in a std::function that may need the heap.
  template <std::invocable F>
  tt::RoutineId InvokeCall(float secondes, F cb) {
    return tt::Routines::Start(this, CallAfter(secondes, std::move(cb)));
  }

 private:
  template <class F>
  static tt::Routine CallAfter(float secondes, F cb) {
    co_await tt::WaitForSeconds{secondes};
    cb();
  }
};
