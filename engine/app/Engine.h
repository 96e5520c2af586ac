#pragma once
// The main loop. One frame, in this order (the game relies on it):
//   1. Deliver   finished asynchronous work (templates, scenes, tables, requests)
//   2. Input     this frame's pointer and touch state
//   3. fixed steps of 20 ms scaled time (at most 0.333 s a frame), each:
//        Fixed (components' FixedUpdate, then FixedHook systems), Physics, Contacts
//   4. components' Update in attach order, then Routines, Tweens, Animators,
//      Particles, Trails, Late
//   5. Render (windowed only), then deferred destruction
// Systems plug into a phase with AddHook; the same loop runs windowed and headless.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tt {

enum class Phase : int {
  Deliver,
  Input,
  Fixed,
  Physics,
  Contacts,
  Update,  // after components' Update
  Routines,
  Tweens,
  Animators,
  Particles,
  Trails,
  Late,
  Render,
  Count
};

class Engine {
 public:
  using Hook = std::function<void()>;
  static Engine& Get();

  // Returns an id for RemoveHook. Hooks of a phase run in registration order.
  int AddHook(Phase phase, std::string name, Hook hook);
  void RemoveHook(int id);

  // Runs one frame of `realDeltaSeconds` (real or simulated wall time).
  void RunFrame(double realDeltaSeconds);

  int64_t frames() const { return frames_; }
  int64_t physicsSteps() const { return physicsSteps_; }
  double fixedAccumulator() const { return accumulator_; }

  // Fraction of a fixed step left over after this frame's steps (render interpolation).
  float fixedStepAlpha() const;

  // Application lifecycle, as the platform reports it.
  void Pause(bool paused);  // focus lost, minimised, or back
  bool paused() const { return paused_; }
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Broadcasts a pause (the write sequence, also when already paused), then the
  // quit hooks; once.
  void Quit();
  // A stop the operating system asked for (SIGINT, SIGTERM); safe in a signal
  // handler. The run loop saves and quits after the frame; work that can take
  // long within one frame asks StopSignalled() and ends early. Kept across
  // process-state resets (a stopped level lab stops); tests clear it.
  static void SignalStop();
  static bool StopSignalled();
  static void ClearStopSignal();

  // Engine settings the framework sets at boot.
  int targetFrameRate = 40;
  int vSyncCount = 0;
  bool runInBackground = true;
  int sleepTimeout = -1;
  bool multiTouchEnabled = false;

 private:
  struct HookEntry {
    int id;
    Phase phase;
    std::string name;
    Hook fn;
  };
  void RunPhase(Phase p);
  std::vector<HookEntry> hooks_[static_cast<int>(Phase::Count)];
  int nextHookId_ = 1;
  int64_t frames_ = 0;
  int64_t physicsSteps_ = 0;
  double accumulator_ = 0;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool quitDone_ = false;
};

}  // namespace tt
