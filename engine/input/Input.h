#pragma once
// Pointer and touch state, latched once a frame in Phase::Input.
//
// Sources post raw events (finger down/move/up/cancel, text, keys) at any time;
// Input::Latch() turns the queue into this frame's state, which is what the game
// reads. Positions are design pixels (1080 x 1920, origin bottom-left, y up); the
// platform converts window pixels before posting.
//
// Finger ids are small ints (0..kMaxTouches); the platform maps SDL's 64-bit ids to
// the lowest free slot, and gives the mouse id kMouseFingerId. A press and its release posted in the
// same frame are split across two frames so that GetMouseButtonDown and
// GetMouseButtonUp are each seen once: a quick click is never lost.
//
// Two fingers on a desktop: DesktopPinch (below). Hold Ctrl (or any modifier the
// platform chooses) and turn the mouse wheel: two virtual fingers appear mirrored
// around the mouse, each notch spreads them apart (wheel up) or together (wheel
// down); releasing the modifier lifts both.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace tt {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 rawPosition;    // where the finger went down
  Vector2 deltaPosition;  // since last frame
  float deltaTime = 0;
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode : int { None = 0, Escape, Back, Return, Backspace, Delete, Left, Right, Home, End, Space, LeftControl };

// One raw event, as a source posts it.
struct InputEvent {
  enum class Kind : uint8_t { FingerDown, FingerMove, FingerUp, FingerCancel, Hover, KeyDown, KeyUp, Text };
  Kind kind = Kind::FingerDown;
  int fingerId = 0;
  Vector2 position;
  KeyCode key = KeyCode::None;
  std::string text;  // Kind::Text only (UTF-8)
};

// Something that produces input events: the SDL platform, a scripted driver, a bot.
// Pump() is called at the start of every Latch(), before the queue is consumed.
class IInputSource {
 public:
  virtual ~IInputSource() = default;
  virtual void Pump() = 0;
};

// Sees every event a latch takes in, in posting order, with the latch's number
// (the frame: the first latch is 1). Events held back to a later frame are seen
// once, in the latch they were posted for.
class IInputRecorder {
 public:
  virtual ~IInputRecorder() = default;
  virtual void Record(int64_t latch, const InputEvent& e) = 0;
};

class Input {
 public:
  static constexpr int kMouseFingerId = 0;
  static constexpr int kMaxTouches = 10;

  // ---- what the game reads (this frame's latched state) ----
  // Button 0 is the primary pointer: the mouse, or the first finger down.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mousePosition();  // primary pointer, or the last hover position
  static int touchCount();         // fingers reported this frame (Ended ones included)
  static Touch GetTouch(int index);  // index < touchCount(); otherwise a default Touch
  static const Touch* FindTouch(int fingerId);  // nullptr if not reported this frame
  // Off: only the first finger down is reported (touchCount <= 1). The same switch
  // as Engine::multiTouchEnabled.
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool on);

  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Text typed this frame (UTF-8), for input fields.
  static const std::string& inputString();
  // True when any pointer is down or was released this frame.
  static bool anyPointer();

  // ---- what sources call ----
  static void FingerDown(int fingerId, Vector2 pos);
  static void FingerMove(int fingerId, Vector2 pos);
  static void FingerUp(int fingerId, Vector2 pos);
  static void FingerCancel(int fingerId);
  static void Hover(Vector2 pos);  // mouse moved with no button held
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  static void PostText(const std::string& utf8);
  static void Post(InputEvent e);

  // Sources pumped at each latch, in registration order. Not owned.
  static void AddSource(IInputSource* source);
  static void RemoveSource(IInputSource* source);
  // A replay: while set, only `playback` feeds the input; what the platform and
  // the other sources post is dropped (the sources are still pumped, so a
  // scripted one plays on as if it were heard). Not owned; nullptr ends it.
  static void SetPlayback(IInputSource* playback);
  // Not owned; nullptr ends it.
  static void SetRecorder(IInputRecorder* recorder);

  // ---- the loop ----
  // Builds this frame's state from the queued events. Installed into Phase::Input by
  // Install(); tests that run no engine frames may call it directly.
  static void Latch();
  // Adds the Phase::Input hook once per process state.
  static void Install();
  // Forgets every finger and queued event (focus lost, scene reset).
  static void Clear();
  static int64_t latchCount();
};

// Desktop emulation of a two-finger pinch from a modifier plus the mouse wheel.
// The platform calls these from its event loop; the fingers are ids 1 and 2.
class DesktopPinch {
 public:
  static constexpr int kFingerA = 1;
  static constexpr int kFingerB = 2;
  static constexpr float kStartGap = 200.0f;  // distance between the fingers at start
  static constexpr float kStepPerNotch = 40.0f;

  // Wheel turned (notches > 0 spreads) while the modifier is held at `mouse`.
  void Wheel(Vector2 mouse, float notches);
  void MouseMoved(Vector2 mouse);  // keeps the pair centred on the mouse
  void ModifierReleased();         // lifts both fingers
  bool active() const { return active_; }
  float gap() const { return gap_; }

 private:
  void Place(bool began);
  bool active_ = false;
  Vector2 centre_;
  float gap_ = kStartGap;
};

// A scripted driver for tests and bots: immediate calls post events now; the queued
// gestures play one step per latched frame. Queuing (re)registers the driver as a
// source, so one made before a process reset keeps working after it.
class ScriptedInput : public IInputSource {
 public:
  ScriptedInput();  // registers itself as a source
  ~ScriptedInput() override;
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  // Immediate.
  void Press(Vector2 pos, int fingerId = Input::kMouseFingerId);
  void MoveTo(Vector2 pos, int fingerId = Input::kMouseFingerId);
  void Release(Vector2 pos, int fingerId = Input::kMouseFingerId);
  void Release(int fingerId = Input::kMouseFingerId);  // where it last was
  void Cancel(int fingerId = Input::kMouseFingerId);
  void Type(const std::string& utf8) { Input::PostText(utf8); }

  // Queued, one step per frame.
  void Tap(Vector2 pos, int holdFrames = 1);
  void Drag(Vector2 from, Vector2 to, int frames, int fingerId = Input::kMouseFingerId);
  // Two fingers (ids 1 and 2) on a line through `centre`, from gap `fromGap` to `toGap`.
  void Pinch(Vector2 centre, float fromGap, float toGap, int frames);
  // Two fingers held `gap` apart, both moving from `from` to `to` (centre).
  void TwoFingerDrag(Vector2 from, Vector2 to, float gap, int frames);
  void Wait(int frames);

  bool idle() const { return next_ >= steps_.size(); }
  int pendingSteps() const { return static_cast<int>(steps_.size() - next_); }

  void Pump() override;

 private:
  // At most two fingers act in one step, so a gesture needs no heap once the
  // list of steps has grown.
  struct Step {
    std::array<InputEvent, 2> events{};
    uint8_t count = 0;
  };
  static Step One(InputEvent e) { return {{std::move(e), {}}, 1}; }
  static Step Two(InputEvent a, InputEvent b) { return {{std::move(a), std::move(b)}, 2}; }
  std::vector<Step> steps_;  // front is next
  size_t next_ = 0;
  Vector2 last_[Input::kMaxTouches + 1];
};

}  // namespace tt
