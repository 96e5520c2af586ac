#pragma once
// A wait that may last for ever (data, loading, a board that never settles) keeps
// waiting, but says so once when it passes 10 s, naming what it waits for.
#include <functional>
#include <string>

namespace game {

class WaitWatch {
 public:
  static constexpr float kLimitMs = 10000;

  void Reset() {
    elapsed_ = 0;
    logged_ = false;
  }
  // `what` is asked only when the line is written.
  void Tick(float ms, const char* state, const std::function<std::string()>& what);
  bool Logged() const { return logged_; }

 private:
  float elapsed_ = 0;
  bool logged_ = false;
};

}  // namespace game
