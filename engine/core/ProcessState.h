#pragma once
// The one owner of process-wide state. Every singleton and every static that the
// game keeps registers here, so a test can tear the whole process state down and
// build it again; nothing leaks from one test into the next.
#include <functional>

namespace tt {

class ProcessState {
 public:
  // Runs `teardown` at the next Reset(), in reverse order of registration.
  static void OnReset(std::function<void()> teardown);
  // Tears everything down (newest first). Safe to call repeatedly.
  static void Reset();
  static int Generation();  // how many resets have happened
};

// Process-wide manager created on first use, destroyed only by ProcessState::Reset.
template <class T>
class Singleton {
 public:
  static T& Instance() {
    if (!s_instance) {
      s_instance = new T();
      ProcessState::OnReset([] {
        delete s_instance;
        s_instance = nullptr;
      });
    }
    return *s_instance;
  }
  static bool Exists() { return s_instance != nullptr; }

 protected:
  Singleton() = default;
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 private:
  static inline T* s_instance = nullptr;
};

// A static value that goes back to its initial value on ProcessState::Reset.
template <class T>
class ResettableStatic {
 public:
  explicit ResettableStatic(T initial = T{}) : initial_(initial), value_(initial) {}
  T& get() {
    if (gen_ != ProcessState::Generation()) {
      value_ = initial_;
      gen_ = ProcessState::Generation();
    }
    return value_;
  }
  ResettableStatic& operator=(const T& v) { get() = v; return *this; }
  operator T&() { return get(); }

 private:
  T initial_;
  T value_;
  int gen_ = -1;
};

}  // namespace tt
