#pragma once
// Engine time as the game sees it. The main loop advances it once per frame from
// either the real clock or a simulated one (fixed frame length, no sleeping).
#include <cstdint>

namespace tt {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;   // 20 ms physics step
  static constexpr float kMaximumDeltaTime = 0.333f; // most fixed-step time per frame

  static float time();                  // scaled seconds since start
  static double timeAsDouble();         // the same clock at full precision (long-running timers)
  static float deltaTime();             // scaled seconds of this frame (fixed delta inside fixed steps)
  static float unscaledDeltaTime();
  static float unscaledTime();
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  static float timeScale();
  static void setTimeScale(float s);
  static double realtimeSinceStartup(); // wall (or simulated wall) seconds since start
  static int64_t frameCount();
  static bool inFixedStep();

  // Driven by the main loop only.
  static void BeginFrame(double realDeltaSeconds);
  static void SetInFixedStep(bool on);
  static void Reset();
};

}  // namespace tt
