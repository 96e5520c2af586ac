/*
 * Keeps one global clock record that BeginFrame advances and the getters read, with scaled and
 * unscaled time side by side.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace tt {

namespace {
struct State {
  double time = 0, unscaledTime = 0, realtime = 0;
  float delta = 0, unscaledDelta = 0, timeScale = 1;
  int64_t frames = 0;
  bool inFixed = false;
};
State g;
}  // namespace

float Time::time() { return static_cast<float>(g.time); }
double Time::timeAsDouble() { return g.time; }
float Time::deltaTime() { return g.inFixed ? kFixedDeltaTime : g.delta; }
float Time::unscaledDeltaTime() { return g.unscaledDelta; }
float Time::unscaledTime() { return static_cast<float>(g.unscaledTime); }
float Time::timeScale() { return g.timeScale; }
// Negative scales become 0, which freezes scaled time while unscaled time runs on.
void Time::setTimeScale(float s) { g.timeScale = std::max(0.0f, s); }
double Time::realtimeSinceStartup() { return g.realtime; }
int64_t Time::frameCount() { return g.frames; }
bool Time::inFixedStep() { return g.inFixed; }

void Time::BeginFrame(double realDelta) {
  // A clock that steps backwards counts as no time passed.
  realDelta = std::max(0.0, realDelta);
  g.realtime += realDelta;
  g.unscaledDelta = static_cast<float>(realDelta);
  g.unscaledTime += realDelta;
  g.delta = static_cast<float>(realDelta * g.timeScale);
  // At scale 0.5, a frame of 0.02 s adds 0.01 here and 0.02 to unscaledTime.
  g.time += realDelta * g.timeScale;
  ++g.frames;
}

void Time::SetInFixedStep(bool on) { g.inFixed = on; }
// Also returns timeScale to 1 and leaves fixed-step mode.
void Time::Reset() { g = State{}; }

}  // namespace tt
