/*
 * Writes frame-rate, sleep, background, touch and time-scale settings straight into the engine's
 * shared state.
 */
#include "Frame/app/AppSet.h"

#include "engine/app/Engine.h"
#include "engine/core/Time.h"

namespace {
constexpr int kTargetFrameRate = 40;
constexpr int kNeverSleep = -1;
}  // namespace

void AppSet::AppConstSet() {
  auto& engine = tt::Engine::Get();
  engine.runInBackground = true;
  engine.sleepTimeout = kNeverSleep;
  engine.vSyncCount = 0;
  engine.targetFrameRate = kTargetFrameRate;
}

void AppSet::QuilatySet() {
  auto& engine = tt::Engine::Get();
  engine.vSyncCount = 0;
  engine.targetFrameRate = kTargetFrameRate;
}

void AppSet::MultiTouch(bool _state) { tt::Engine::Get().multiTouchEnabled = _state; }

// An int scale allows only whole steps: 2 doubles game speed, 1 is normal.
void AppSet::ChangeTimeScale(int _scale) { tt::Time::setTimeScale(static_cast<float>(_scale)); }
