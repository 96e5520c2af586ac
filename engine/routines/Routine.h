#pragma once
// Routines that run across frames, written as C++20 coroutines:
//
//   Routine Blink(GameObject* g) {
//     co_await WaitForSeconds{0.5f};
//     g->SetActive(false);
//   }
//   Routines::Start(this, Blink(gameObject()));
//
// A routine runs at once up to its first wait, then resumes in the routines phase
// of later frames. It ends when its owner component is destroyed or disabled
// (a routine started without an owner runs until it finishes).
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <variant>

#include "engine/scene/Scene.h"

namespace tt {

struct WaitForSeconds {
  float seconds;  // scaled game time
};
struct WaitForSecondsRealtime {
  float seconds;
};
struct WaitFrame {};
struct WaitUntil {
  std::function<bool()> done;
};

class Routine {
 public:
  struct promise_type {
    std::variant<std::monostate, WaitForSeconds, WaitForSecondsRealtime, WaitFrame, WaitUntil> wait;
    float waited = 0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    template <class W>
    std::suspend_always await_transform(W w) {
      wait = std::move(w);
      waited = 0;
      return {};
    }
    // Frames come from a recycler (see Routines::Reserve): a routine started in
    // play allocates nothing once one of its size has run.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* frame, std::size_t bytes) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_{};
};

// Identifies a started routine; stays safe to use after the routine ended.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

class Routines {
 public:
  static RoutineId Start(Component* owner, Routine routine);
  static void Stop(RoutineId id);
  static void StopAll(Component* owner);
  static bool IsRunning(RoutineId id);
  static size_t RunningCount();
  // Main loop: resume every routine whose wait is over.
  static void Tick();
  // Room for `routines` running at once, and `frames` recycled frames of each
  // size up to the largest the recycler keeps.
  static void Reserve(size_t routines, int frames);
};

}  // namespace tt
