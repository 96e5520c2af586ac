/*
 * Turns raw pointer, key and text events into one snapshot per frame. Events collect in a queue
 * until Latch, which retires the last frame's edges, pumps the sources, applies the events to the
 * finger and key tables and then rebuilds the touch list and the primary pointer; the query
 * functions only read that result. An event that would hide a press or release from the game waits
 * for the next latch, along with those behind it. The pinch emulation and the scripted driver feed
 * the same queue as the platform, and all of this shares one State singleton.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>

#include "engine/app/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"

namespace tt {

namespace {

// Eleven slots: ids 0 to 10, with 0 for the mouse.
constexpr int kSlots = Input::kMaxTouches + 1;
// LeftControl has to stay the last enumerator: a key added after it would fall outside the tables
// and be ignored.
constexpr int kKeys = static_cast<int>(KeyCode::LeftControl) + 1;

// One slot of the finger table. A released finger keeps `down` set together with `releasing` for
// one frame, so its end is still reported, and the next Latch frees the slot.
struct Finger {
  bool down = false;         // held (or released this frame)
  bool releasing = false;    // Ended/Canceled this frame
  bool began = false;        // Began this frame
  bool moved = false;
  bool canceled = false;
  int order = 0;             // press order, for the primary pointer and GetTouch order
  Vector2 position, raw, prev;
};

// The input state of the process. Sources, playback and recorder are plain pointers that it does
// not own, so their owners must unregister them before they die.
struct State : Singleton<State> {
  std::vector<InputEvent> queue;
  std::vector<InputEvent> carry;  // events held back to the next frame
  std::vector<IInputSource*> sources;
  IInputSource* playback = nullptr;
  IInputRecorder* recorder = nullptr;
  std::array<Finger, kSlots> fingers{};
  std::array<Touch, kSlots> touches{};
  int touchCount = 0;
  int nextOrder = 1;
  int primary = -1;  // finger slot of the primary pointer
  bool primaryDown = false, primaryHeld = false, primaryUp = false;
  Vector2 mouse;
  std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
  std::string text;
  int64_t latches = 0;
  // The process generation in which Install last added the hook.
  int hookGen = -1;
  State() {
    queue.reserve(64);
    carry.reserve(64);
    text.reserve(64);
  }
};

State& S() { return State::Instance(); }

bool ValidFinger(int id) { return id >= 0 && id < kSlots; }
// Maps None and codes outside the table to index 0, which the event code ignores, so entry 0 stays
// false.
int KeyIndex(KeyCode k) {
  int i = static_cast<int>(k);
  return (i > 0 && i < kKeys) ? i : 0;
}

// Applies one event to the finger table. Returns false when the event must wait for
// the next frame (a release of a finger that went down during this latch).
bool Apply(State& s, const InputEvent& e, std::array<bool, kSlots>& downThisLatch) {
  switch (e.kind) {
    case InputEvent::Kind::FingerDown: {
      if (!ValidFinger(e.fingerId)) return true;
      Finger& f = s.fingers[e.fingerId];
      if (f.down && !f.releasing) {  // a down without an up: treat as a move
        f.position = e.position;
        f.moved = true;
        return true;
      }
      // Lift and press again within one frame: the new press waits until the next Latch has
      // cleared the slot, so both the end and the new beginning are seen.
      if (f.releasing) return false;  // the slot is still reporting its end
      f = Finger{};
      f.down = true;
      f.began = true;
      f.order = s.nextOrder++;
      f.position = f.raw = f.prev = e.position;
      downThisLatch[e.fingerId] = true;
      return true;
    }
    case InputEvent::Kind::FingerMove: {
      if (!ValidFinger(e.fingerId)) return true;
      Finger& f = s.fingers[e.fingerId];
      // Moves without a press, or after the release, are dropped, not held back.
      if (!f.down || f.releasing) return true;
      if (f.position != e.position) f.moved = true;
      f.position = e.position;
      return true;
    }
    case InputEvent::Kind::FingerUp:
    case InputEvent::Kind::FingerCancel: {
      if (!ValidFinger(e.fingerId)) return true;
      Finger& f = s.fingers[e.fingerId];
      if (!f.down || f.releasing) return true;
      // Down and up in one latch: the up waits, so the game sees Began in this frame and Ended in
      // the next.
      if (downThisLatch[e.fingerId]) return false;
      if (e.kind == InputEvent::Kind::FingerUp) {
        if (f.position != e.position) f.moved = true;
        f.position = e.position;
      } else {
        // A cancel event carries no real position, so the finger keeps its last one.
        f.canceled = true;
      }
      f.releasing = true;
      return true;
    }
    case InputEvent::Kind::Hover:
      // If a finger is the primary pointer, the end of Latch overwrites this with that finger's
      // position.
      s.mouse = e.position;
      return true;
    case InputEvent::Kind::KeyDown: {
      int k = KeyIndex(e.key);
      if (!k) return true;
      // Released earlier in this latch and pressed again: the press waits, or the key would show
      // up and down edges at once.
      if (s.keyUp[k]) return false;
      // Repeated downs of a held key, as from auto-repeat, raise no new edge.
      if (!s.keyHeld[k]) s.keyDown[k] = true;
      s.keyHeld[k] = true;
      return true;
    }
    case InputEvent::Kind::KeyUp: {
      int k = KeyIndex(e.key);
      if (!k || !s.keyHeld[k]) return true;
      if (s.keyDown[k]) return false;  // pressed this frame: let it be seen held once
      s.keyHeld[k] = false;
      s.keyUp[k] = true;
      return true;
    }
    case InputEvent::Kind::Text:
      s.text += e.text;
      return true;
  }
  // A kind outside the enum counts as handled, so that it cannot block the queue.
  return true;
}

}  // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && S().primaryDown; }
bool Input::GetMouseButton(int button) { return button == 0 && S().primaryHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S().primaryUp; }
Vector2 Input::mousePosition() { return S().mouse; }
int Input::touchCount() { return S().touchCount; }

Touch Input::GetTouch(int index) {
  State& s = S();
  if (index < 0 || index >= s.touchCount) return Touch{};
  return s.touches[index];
}

// The pointer leads into the touch array that the next Latch rewrites, so use it within the frame.
const Touch* Input::FindTouch(int fingerId) {
  State& s = S();
  for (int i = 0; i < s.touchCount; ++i)
    if (s.touches[i].fingerId == fingerId) return &s.touches[i];
  return nullptr;
}

// The engine setting is the one switch (AppSet.MultiTouch writes it).
bool Input::multiTouchEnabled() { return Engine::Get().multiTouchEnabled; }
void Input::SetMultiTouchEnabled(bool on) { Engine::Get().multiTouchEnabled = on; }

bool Input::GetKeyDown(KeyCode key) { return S().keyDown[KeyIndex(key)] && KeyIndex(key); }
bool Input::GetKey(KeyCode key) { return S().keyHeld[KeyIndex(key)] && KeyIndex(key); }
bool Input::GetKeyUp(KeyCode key) { return S().keyUp[KeyIndex(key)] && KeyIndex(key); }
const std::string& Input::inputString() { return S().text; }
bool Input::anyPointer() { return S().touchCount > 0; }

// Only queues the event; the state the game reads does not change before the next Latch.
void Input::Post(InputEvent e) { S().queue.push_back(std::move(e)); }
void Input::FingerDown(int id, Vector2 p) { Post({InputEvent::Kind::FingerDown, id, p, KeyCode::None, {}}); }
void Input::FingerMove(int id, Vector2 p) { Post({InputEvent::Kind::FingerMove, id, p, KeyCode::None, {}}); }
void Input::FingerUp(int id, Vector2 p) { Post({InputEvent::Kind::FingerUp, id, p, KeyCode::None, {}}); }
void Input::FingerCancel(int id) { Post({InputEvent::Kind::FingerCancel, id, {}, KeyCode::None, {}}); }
void Input::Hover(Vector2 p) { Post({InputEvent::Kind::Hover, 0, p, KeyCode::None, {}}); }
void Input::KeyDown(KeyCode k) { Post({InputEvent::Kind::KeyDown, 0, {}, k, {}}); }
void Input::KeyUp(KeyCode k) { Post({InputEvent::Kind::KeyUp, 0, {}, k, {}}); }
void Input::PostText(const std::string& utf8) {
  if (!utf8.empty()) Post({InputEvent::Kind::Text, 0, {}, KeyCode::None, utf8});
}

void Input::AddSource(IInputSource* src) {
  auto& v = S().sources;
  // A source registered twice would be pumped twice a latch and play two steps in one frame.
  if (src && std::find(v.begin(), v.end(), src) == v.end()) v.push_back(src);
}
void Input::RemoveSource(IInputSource* src) {
  // A source may be destroyed after the state was torn down; asking for the instance here would
  // build a new one.
  if (!State::Exists()) return;
  std::erase(State::Instance().sources, src);
}

void Input::SetPlayback(IInputSource* playback) { S().playback = playback; }
void Input::SetRecorder(IInputRecorder* recorder) { S().recorder = recorder; }

void Input::Latch() {
  State& s = S();
  ++s.latches;

  // Retire last frame's ends and edges.
  for (Finger& f : s.fingers) {
    // The end was reported during the last frame, so the slot is now free for a new press.
    if (f.releasing) f = Finger{};
    f.began = f.moved = false;
    // Movement is measured from where the finger stood at the end of the last latch.
    f.prev = f.position;
  }
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.text.clear();

  // Looping by index stays valid if a Pump registers another source and the vector moves its
  // storage.
  for (size_t i = 0; i < s.sources.size(); ++i) s.sources[i]->Pump();
  if (s.playback) {
    // The sources go on as usual (a scripted one moves to its next step), but
    // only the playback's events count.
    s.queue.clear();
    s.playback->Pump();
  }
  // Recording comes before the carried events are merged in, so an event that waits is recorded
  // just once, under the latch that took it in.
  if (s.recorder)
    for (const InputEvent& e : s.queue) s.recorder->Record(s.latches, e);

  // Held-back events go first, then this frame's, in posting order. Once one event
  // waits, every later one waits too, so order is kept.
  std::array<bool, kSlots> downThisLatch{};
  // Swapping puts the older events in front: with an up carried over and a down newly posted, the
  // queue becomes up, down.
  s.carry.swap(s.queue);  // s.queue now holds the carried events
  s.queue.insert(s.queue.end(), std::make_move_iterator(s.carry.begin()), std::make_move_iterator(s.carry.end()));
  s.carry.clear();
  size_t i = 0;
  for (; i < s.queue.size(); ++i)
    if (!Apply(s, s.queue[i], downThisLatch)) break;
  // Takes the refused event as well as those behind it. Letting later ones pass could apply a move
  // before the press it belongs to.
  for (; i < s.queue.size(); ++i) s.carry.push_back(std::move(s.queue[i]));
  s.queue.clear();

  // Report the fingers, oldest press first.
  int slots[kSlots];
  int n = 0;
  for (int id = 0; id < kSlots; ++id)
    if (s.fingers[id].down) slots[n++] = id;
  // Sorts by press order, not by id: if finger 0 went down fifth and finger 1 third, finger 1
  // comes first.
  for (int a = 1; a < n; ++a)  // insertion sort: at most a handful of fingers
    for (int b = a; b > 0 && s.fingers[slots[b]].order < s.fingers[slots[b - 1]].order; --b) std::swap(slots[b], slots[b - 1]);

  // The primary pointer stays the same finger until it lifts.
  if (s.primary >= 0 && !s.fingers[s.primary].down) s.primary = -1;
  if (s.primary < 0 && n > 0) s.primary = slots[0];
  // Other fingers are still tracked in the table and only left out of the report, so the primary
  // one cannot change while it is held.
  if (!Engine::Get().multiTouchEnabled && n > 1 && s.primary >= 0) {
    slots[0] = s.primary;
    n = 1;
  }

  float dt = Time::unscaledDeltaTime();
  s.touchCount = n;
  for (int k = 0; k < n; ++k) {
    const Finger& f = s.fingers[slots[k]];
    Touch& t = s.touches[k];
    t.fingerId = slots[k];
    t.position = f.position;
    t.rawPosition = f.raw;
    // Movement that arrives in the same latch as the press is left out of the delta; it shows only
    // as the distance from rawPosition.
    t.deltaPosition = f.began ? Vector2{} : f.position - f.prev;
    t.deltaTime = dt;
    t.tapCount = 1;
    // The order matters: a canceled finger is also releasing, and a new one may also have moved,
    // so the stronger state is tested first.
    t.phase = f.canceled    ? TouchPhase::Canceled
              : f.releasing ? TouchPhase::Ended
              : f.began     ? TouchPhase::Began
              : f.moved     ? TouchPhase::Moved
                            : TouchPhase::Stationary;
  }

  s.primaryDown = s.primaryHeld = s.primaryUp = false;
  if (s.primary >= 0) {
    const Finger& f = s.fingers[s.primary];
    s.mouse = f.position;
    s.primaryDown = f.began;
    s.primaryUp = f.releasing;
    // Down and held are both true in the first frame; in the last, up is true and held already
    // false.
    s.primaryHeld = !f.releasing;
  }
}

void Input::Install() {
  State& s = S();
  // A second hook would latch twice a frame, and the second latch would wipe the edges of the
  // first before the game read them.
  if (s.hookGen == ProcessState::Generation()) return;
  s.hookGen = ProcessState::Generation();
  Engine::Get().AddHook(Phase::Input, "Input", [] { Input::Latch(); });
}

// Drops presses silently: no Ended touch, button-up or key-up follows. Sources, playback,
// recorder, hook, latch count and the last mouse position are kept.
void Input::Clear() {
  State& s = S();
  s.queue.clear();
  s.carry.clear();
  s.fingers.fill(Finger{});
  s.touchCount = 0;
  s.primary = -1;
  s.primaryDown = s.primaryHeld = s.primaryUp = false;
  s.keyHeld.fill(false);
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.text.clear();
}

int64_t Input::latchCount() { return S().latches; }

// ---- DesktopPinch ----

void DesktopPinch::Place(bool began) {
  // The pair lies on a horizontal line: with the centre at x = 500 and a gap of 200, the fingers
  // are at 400 and 600.
  Vector2 half{gap_ * 0.5f, 0};
  if (began) {
    Input::FingerDown(kFingerA, centre_ - half);
    Input::FingerDown(kFingerB, centre_ + half);
  } else {
    Input::FingerMove(kFingerA, centre_ - half);
    Input::FingerMove(kFingerB, centre_ + half);
  }
}

void DesktopPinch::Wheel(Vector2 mouse, float notches) {
  centre_ = mouse;
  bool began = !active_;
  if (began) {
    active_ = true;
    gap_ = kStartGap;
  }
  // The first notch already counts when the fingers go down, so one notch up starts them 240
  // apart. The floor of 20 keeps them from meeting or crossing: five notches down from 200 would
  // give 0.
  gap_ = std::max(20.0f, gap_ + notches * kStepPerNotch);
  Place(began);
}

void DesktopPinch::MouseMoved(Vector2 mouse) {
  if (!active_) return;
  centre_ = mouse;
  Place(false);
}

void DesktopPinch::ModifierReleased() {
  if (!active_) return;
  active_ = false;
  // Lifts the fingers where they were last placed, so the release adds no movement.
  Vector2 half{gap_ * 0.5f, 0};
  Input::FingerUp(kFingerA, centre_ - half);
  Input::FingerUp(kFingerB, centre_ + half);
}

// ---- ScriptedInput ----

ScriptedInput::ScriptedInput() {
  // Room for the longest gestures queued at once.
  steps_.reserve(128);
  Input::AddSource(this);
}
// The input state holds a bare pointer to this object, so it has to be taken out before the memory
// goes.
ScriptedInput::~ScriptedInput() { Input::RemoveSource(this); }

void ScriptedInput::Press(Vector2 p, int id) {
  if (ValidFinger(id)) last_[id] = p;
  Input::FingerDown(id, p);
}
void ScriptedInput::MoveTo(Vector2 p, int id) {
  if (ValidFinger(id)) last_[id] = p;
  Input::FingerMove(id, p);
}
void ScriptedInput::Release(Vector2 p, int id) {
  if (ValidFinger(id)) last_[id] = p;
  Input::FingerUp(id, p);
}
// An id outside the table has no last position; the event is posted at zero and dropped when it is
// applied.
void ScriptedInput::Release(int id) { Input::FingerUp(id, ValidFinger(id) ? last_[id] : Vector2{}); }
void ScriptedInput::Cancel(int id) { Input::FingerCancel(id); }

void ScriptedInput::Tap(Vector2 p, int holdFrames) {
  Input::AddSource(this);  // again after a process reset
  steps_.push_back(One({InputEvent::Kind::FingerDown, Input::kMouseFingerId, p, KeyCode::None, {}}));
  // An empty step posts nothing but still uses up a frame. The press counts as the first held
  // frame, so holdFrames 3 gives down, two empty steps, up.
  for (int i = 1; i < holdFrames; ++i) steps_.push_back({});
  steps_.push_back(One({InputEvent::Kind::FingerUp, Input::kMouseFingerId, p, KeyCode::None, {}}));
}

void ScriptedInput::Drag(Vector2 from, Vector2 to, int frames, int id) {
  Input::AddSource(this);  // again after a process reset
  // A count of zero or less still makes one move, straight to the end.
  frames = std::max(frames, 1);
  steps_.push_back(One({InputEvent::Kind::FingerDown, id, from, KeyCode::None, {}}));
  // Starts at 1 because the press is already at `from`. Four frames move to a quarter, half, three
  // quarters and all of the way, which with press and release makes six steps.
  for (int i = 1; i <= frames; ++i)
    steps_.push_back(One({InputEvent::Kind::FingerMove, id, Vector2::Lerp(from, to, float(i) / frames), KeyCode::None, {}}));
  steps_.push_back(One({InputEvent::Kind::FingerUp, id, to, KeyCode::None, {}}));
}

void ScriptedInput::Pinch(Vector2 c, float fromGap, float toGap, int frames) {
  Input::AddSource(this);  // again after a process reset
  frames = std::max(frames, 1);
  // Builds one step with the same kind of event for both fingers, so they go down, move and lift
  // in the same frame.
  auto at = [&](float gap, InputEvent::Kind k) {
    Vector2 half{gap * 0.5f, 0};
    return Two({k, DesktopPinch::kFingerA, c - half, KeyCode::None, {}}, {k, DesktopPinch::kFingerB, c + half, KeyCode::None, {}});
  };
  // From gap 100 to 300 in four frames, the moves have gaps of 150, 200, 250 and 300.
  steps_.push_back(at(fromGap, InputEvent::Kind::FingerDown));
  for (int i = 1; i <= frames; ++i)
    steps_.push_back(at(fromGap + (toGap - fromGap) * float(i) / frames, InputEvent::Kind::FingerMove));
  steps_.push_back(at(toGap, InputEvent::Kind::FingerUp));
}

void ScriptedInput::TwoFingerDrag(Vector2 from, Vector2 to, float gap, int frames) {
  Input::AddSource(this);  // again after a process reset
  frames = std::max(frames, 1);
  // The offset stays fixed while the centre moves, so the fingers keep their distance and the
  // gesture reads as a pan, not a pinch.
  Vector2 half{gap * 0.5f, 0};
  auto at = [&](Vector2 c, InputEvent::Kind k) {
    return Two({k, DesktopPinch::kFingerA, c - half, KeyCode::None, {}}, {k, DesktopPinch::kFingerB, c + half, KeyCode::None, {}});
  };
  steps_.push_back(at(from, InputEvent::Kind::FingerDown));
  for (int i = 1; i <= frames; ++i) steps_.push_back(at(Vector2::Lerp(from, to, float(i) / frames), InputEvent::Kind::FingerMove));
  steps_.push_back(at(to, InputEvent::Kind::FingerUp));
}

void ScriptedInput::Wait(int frames) {
  Input::AddSource(this);  // again after a process reset
  for (int i = 0; i < frames; ++i) steps_.push_back({});
}

// Latch calls this once a frame, so one step is played per latch, and its events take effect in
// that same latch.
void ScriptedInput::Pump() {
  if (next_ >= steps_.size()) return;
  const Step& step = steps_[next_];
  for (uint8_t i = 0; i < step.count; ++i) {
    const InputEvent& e = step.events[i];
    // Remembers where the gesture has brought the finger, so a later Release by id alone lifts it
    // there.
    if (ValidFinger(e.fingerId) && e.kind != InputEvent::Kind::Text) last_[e.fingerId] = e.position;
    Input::Post(e);
  }
  ++next_;
  // Played steps stay in the list until the last one is done. Clearing then keeps the storage for
  // the next gesture, and the index must return to 0 with it or new steps would be skipped.
  if (next_ >= steps_.size()) {
    steps_.clear();
    next_ = 0;
  }
}

}  // namespace tt
