/*
 * Keeps tweens and sequences as pooled nodes that handles name by index and generation. A tick
 * adds time to each running top-level node and moves it there: the first move past the delay reads
 * the start value, then time becomes a loop and a fraction, the fraction is eased, and the blended
 * value goes to the setter. A sequence passes its local time down to its nested nodes, which the
 * tick itself skips. Ending a node only clears its alive flag; the slot goes back to the pool in
 * the compaction after the tick, so callbacks may kill or create tweens while it runs.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/TransformTweens.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"

namespace tt {

namespace {

using tween_detail::Blend;
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// One part of a sequence; `at` is in seconds on the timeline of a single loop, after the
// sequence's own delay.
struct Entry {
  float at = 0;
  uint32_t child = kNone;  // a nested tween, or kNone for a callback
  std::function<void()> callback;
  bool fired = false;
};

// `inUse` means the slot is taken, `alive` that the tween has not ended. Between its end and the
// next compaction a node is in use but not alive, so a handle still finds it and has to test
// `alive` as well.
struct Node {
  uint32_t generation = 1;
  bool inUse = false;
  bool alive = false;
  bool started = false;
  bool paused = false;
  bool done = false;  // nested: reached its end in the current loop of its parent
  bool unscaled = false;
  bool relative = false;
  bool isSequence = false;
  bool hasTarget = false;
  bool targetLost = false;  // ended because a target died: no more calls
  ObjectId target{};
  uint32_t parent = kNone;

  tween_detail::Reader read;
  tween_detail::Writer write;
  Blend blend = Blend::Lerp;
  int dims = 0;
  // Until startup `end` is the value as given, which may be a delta or an angle to be wrapped;
  // after it, `end` is absolute and `change` is end minus start.
  TweenValue start, end, change;
  std::vector<Vector3> path;

  float duration = 0;
  float delay = 0;
  double elapsed = 0;  // since creation, delay included
  Ease ease = Ease::Unset;
  float overshoot = 1.70158f;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  int loopIndex = 0;  // sequences: the loop being played

  std::function<void()> onComplete, onUpdate, onKill;
  std::vector<Entry> entries;  // sequences
  // Where Join places its part; only Append and PrependInterval move it.
  float lastAppendStart = 0;
};

// Catching here keeps one throwing callback from cutting short the tick for the tweens after it.
void Invoke(std::function<void()>& fn, const char* what) {
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    Logger::Error(std::string("tween ") + what + " callback failed: " + e.what());
  } catch (...) {
    Logger::Error(std::string("tween ") + what + " callback failed");
  }
}

class Manager : public Singleton<Manager> {
 public:
  static Manager& Get() { return Instance(); }

  Manager() {
    Engine::Get().AddHook(Phase::Tweens, "tweens", [] { Get().Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
  }

  // Generation 0 turns away default handles, which would otherwise name slot 0. A mismatch turns
  // away handles whose slot was released and perhaps reused.
  Node* Lookup(uint32_t index, uint32_t gen) {
    if (gen == 0 || index >= nodes_.size()) return nullptr;
    Node& n = *nodes_[index];
    return n.inUse && n.generation == gen ? &n : nullptr;
  }
  Node& At(uint32_t index) { return *nodes_[index]; }

  static constexpr size_t kReservedParts = 4;
  static constexpr size_t kReservedPathPoints = 16;  // a one-second shake at the usual vibrato

  // Room for a sequence's usual parts and a shake's path; released nodes keep
  // what they grew to.
  static std::unique_ptr<Node> NewNode() {
    auto n = std::make_unique<Node>();
    n->entries.reserve(kReservedParts);
    n->path.reserve(kReservedPathPoints);
    return n;
  }

  uint32_t Allocate() {
    uint32_t idx;
    if (!free_.empty()) {
      idx = free_.back();
      free_.pop_back();
    } else {
      idx = static_cast<uint32_t>(nodes_.size());
      nodes_.push_back(NewNode());
      // Room for every node to be free at once, so the push in Release never has to grow the list.
      free_.reserve(nodes_.size());
    }
    Node& n = *nodes_[idx];
    n.inUse = true;
    n.alive = true;
    active_.push_back(idx);
    return idx;
  }

  // `count` is the total pool size, not an addition to it. The free list is sorted downwards
  // because Allocate takes from the back: Reserve(3) on an empty pool leaves 2, 1, 0 and slot 0 is
  // handed out first.
  void Reserve(int count) {
    while (nodes_.size() < static_cast<size_t>(count)) {
      free_.push_back(static_cast<uint32_t>(nodes_.size()));
      nodes_.push_back(NewNode());
    }
    free_.reserve(nodes_.size());
    active_.reserve(nodes_.size());
    std::sort(free_.begin(), free_.end(), std::greater<>());
  }

  // Frees a node and, recursively, its nested nodes. The new generation makes every handle to the
  // old tween fail in Lookup; on wrap-around it skips 0, which is kept for empty handles.
  void Release(uint32_t idx) {
    Node& n = *nodes_[idx];
    if (!n.inUse) return;
    for (auto& e : n.entries)
      if (e.child != kNone) Release(e.child);
    uint32_t gen = n.generation + 1;
    if (gen == 0) gen = 1;
    // Clear in place so the vectors keep their capacity for the next user.
    n.read = nullptr;
    n.write = nullptr;
    n.onComplete = nullptr;
    n.onUpdate = nullptr;
    n.onKill = nullptr;
    n.entries.clear();
    n.path.clear();
    // Assigning a fresh Node would drop the grown buffers, so they wait in locals and are moved
    // back. The generation is also restored afterwards, since the assignment resets it to 1.
    auto entries = std::move(n.entries);
    auto path = std::move(n.path);
    n = Node{};
    n.entries = std::move(entries);
    n.path = std::move(path);
    n.generation = gen;
    free_.push_back(idx);
  }

  bool TargetDead(const Node& n) const { return n.hasTarget && !ObjectRegistry::Alive(n.target); }

  // ---- values ------------------------------------------------------------------
  void Startup(Node& n) {
    // Runs once, on the first move past the delay. From() sets `started` itself, so the values it
    // prepared are not read again here.
    if (n.started) return;
    n.started = true;
    if (n.isSequence) return;
    if (n.read) n.start = n.read();
    // Evaluate adds path offsets to `start`, so there is no end value to blend towards.
    if (n.blend == Blend::Path) {
      n.end = n.start;
      return;
    }
    if (n.relative) {
      if (n.blend == Blend::Slerp) {
        TweenValue r;
        Quaternion q = TweenTraits<Quaternion>::Unpack(n.start) * TweenTraits<Quaternion>::Unpack(n.end);
        r = TweenTraits<Quaternion>::Pack(q);
        n.end = r;
      } else {
        for (int i = 0; i < n.dims; ++i) n.end.v[i] += n.start.v[i];
      }
    }
    if (n.blend == Blend::ShortestEuler)
      for (int i = 0; i < n.dims; ++i) {
        // fmod keeps the sign and stays within 360 either way, so one correction is enough. From
        // 350 to 10 the difference is -340, which becomes 20: the end is stored as 370 and the
        // turn is 20 degrees forward.
        float d = std::fmod(n.end.v[i] - n.start.v[i], 360.0f);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        n.end.v[i] = n.start.v[i] + d;
      }
    for (int i = 0; i < 4; ++i) n.change.v[i] = n.end.v[i] - n.start.v[i];
  }

  TweenValue Evaluate(const Node& n, float progress, int loop) const {
    TweenValue out = n.start;
    // Slerp clamps progress, so an ease that overshoots stops at the end rotation, while the
    // linear blend below runs past it.
    if (n.blend == Blend::Slerp) {
      Quaternion q = Quaternion::Slerp(TweenTraits<Quaternion>::Unpack(n.start), TweenTraits<Quaternion>::Unpack(n.end),
                                       Mathf::Clamp01(progress));
      return TweenTraits<Quaternion>::Pack(q);
    }
    if (n.blend == Blend::Path) {
      Vector3 off = PathOffset(n, progress);
      out.v[0] += off.x;
      out.v[1] += off.y;
      out.v[2] += off.z;
      return out;
    }
    // Each incremental loop starts where the last one ended: halfway through loop 2 the value is
    // start + change * 2.5. Slerp and path tweens have returned by now, so for them Incremental
    // repeats like Restart.
    float base = n.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    for (int i = 0; i < n.dims; ++i) out.v[i] = n.start.v[i] + n.change.v[i] * (base + progress);
    return out;
  }

  // The path's first point is an implied zero, so `count` offsets make `count` segments. With 4
  // offsets, progress 0.6 gives p = 2.4: 0.4 of the way from path[1] to path[2]. At progress 1 the
  // segment is capped at 3 and the fraction is 1, landing exactly on the last offset.
  static Vector3 PathOffset(const Node& n, float progress) {
    int count = static_cast<int>(n.path.size());
    if (count == 0) return {};
    float p = Mathf::Clamp01(progress) * static_cast<float>(count);
    int seg = std::min(static_cast<int>(p), count - 1);
    Vector3 from = seg == 0 ? Vector3::zero() : n.path[seg - 1];
    return Vector3::LerpUnclamped(from, n.path[seg], p - static_cast<float>(seg));
  }

  // Odd yoyo loops flip the time before easing, so the way back retraces the same curve. Two yoyo
  // loops therefore finish on the start value. Paths default to linear to keep their time steps
  // equal.
  void Apply(Node& n, float u, int loop) {
    if (!n.write) return;
    bool backwards = n.loopType == LoopType::Yoyo && (loop % 2) == 1;
    Ease ease = n.ease == Ease::Unset ? (n.blend == Blend::Path ? Ease::Linear : kDefaultEase) : n.ease;
    float progress = EaseEvaluate(ease, backwards ? 1 - u : u, n.overshoot);
    n.write(Evaluate(n, progress, loop));
  }

  // Moves `n` to `time` (seconds since it began, delay included). Returns true when
  // it has reached its end. `callbacks` false skips everything but the values.
  bool Goto(Node& n, double time, bool callbacks) {
    // Still in the delay: nothing is read or written, so changes made to the value meanwhile are
    // picked up as the start.
    if (time < n.delay) return false;
    Startup(n);
    if (n.isSequence) return GotoSequence(n, time - n.delay, callbacks);
    double pos = time - n.delay;
    // A zero (or negative) duration ends at once on its end value: never a division.
    bool finished = n.duration <= 0 || (n.loops > 0 && pos >= static_cast<double>(n.duration) * n.loops);
    if (finished) {
      // The last loop's index matters for the final value: three incremental loops end at base 2
      // plus progress 1, three times the change, and yoyo needs its parity.
      Apply(n, 1, n.loops > 0 ? n.loops - 1 : 0);
    } else {
      // With duration 2 and pos 5 this is loop 2, and the fraction is (5 - 4) / 2 = 0.5.
      int loop = static_cast<int>(pos / n.duration);
      Apply(n, static_cast<float>((pos - static_cast<double>(loop) * n.duration) / n.duration), loop);
    }
    if (callbacks) Invoke(n.onUpdate, "update");
    return finished;
  }

  // Sequences play their loops by restarting; yoyo and incremental act as restart.
  bool GotoSequence(Node& s, double pos, bool callbacks) {
    float dur = s.duration;
    // A timeline without length, such as callbacks at time 0, runs once and ends whatever its loop
    // count; it also avoids the division below.
    if (dur <= 0) {
      RunEntries(s, 0, callbacks);
      return true;
    }
    int loop = static_cast<int>(pos / dur);
    bool finished = s.loops > 0 && loop >= s.loops;
    if (finished) loop = s.loops - 1;
    // Finishing the old loop first lets parts and callbacks near its end run even when the frame
    // stepped over them. A step across several loops finishes only the one it was in, then
    // continues in the new one.
    if (loop > s.loopIndex) {
      RunEntries(s, dur, callbacks);  // finish the loop we were in
      Rewind(s);
      s.loopIndex = loop;
    }
    if (finished) {
      RunEntries(s, dur, callbacks);
      return true;
    }
    float local = static_cast<float>(pos - static_cast<double>(loop) * dur);
    // An ease on a sequence bends its local time within each loop, so all parts speed up and slow
    // down together.
    if (s.ease != Ease::Unset && s.ease != Ease::Linear) local = EaseEvaluate(s.ease, local / dur, s.overshoot) * dur;
    RunEntries(s, local, callbacks);
    if (callbacks && s.alive) Invoke(s.onUpdate, "update");
    return false;
  }

  // Parts run in the order they were added, not by time. Buildable refuses new parts once the
  // sequence has started, so a callback cannot grow `entries` and leave `e` dangling.
  void RunEntries(Node& s, float local, bool callbacks) {
    for (size_t i = 0; i < s.entries.size(); ++i) {
      Entry& e = s.entries[i];
      if (e.child == kNone) {
        // Anything at or before the local time fires, so a long frame skips no callback. With
        // `callbacks` false the entry is still marked as fired, without being called.
        if (!e.fired && e.at <= local) {
          e.fired = true;
          if (callbacks) Invoke(e.callback, "sequence");
        }
        if (!s.alive) return;  // a callback killed the sequence
        continue;
      }
      Node& c = At(e.child);
      // A part killed on its own is passed over, and its time stays in the timeline as a gap.
      if (!c.alive || c.done || local < e.at) continue;
      // The target is tested again after the move, because a callback inside it may have destroyed
      // the object.
      bool finished = !TargetDead(c) && Goto(c, local - e.at, callbacks);
      if (TargetDead(c) || c.targetLost) {
        // A timeline animates a group; with one member gone the rest (callbacks
        // included) would act on a half-destroyed group, so it ends silently.
        c.alive = false;
        s.alive = false;
        // Tells an enclosing sequence to end the same way, and keeps Update from calling
        // onComplete or onKill.
        s.targetLost = true;
        return;
      }
      if (finished) {
        // The part stays alive so the next loop can replay it; Rewind clears this flag.
        c.done = true;
        if (callbacks) Invoke(c.onComplete, "complete");
      }
      if (!s.alive) return;
    }
  }

  // Back to the start of the timeline for the next loop, later parts first so the
  // earliest start value wins where parts share a property.
  void Rewind(Node& s) {
    for (size_t i = s.entries.size(); i-- > 0;) {
      Entry& e = s.entries[i];
      e.fired = false;
      if (e.child == kNone) continue;
      Node& c = At(e.child);
      if (!c.alive) continue;
      c.done = false;
      // A part that never started has no start value to write back. Started parts keep theirs, so
      // later loops replay from the value read in the first one.
      if (c.started && !TargetDead(c)) {
        if (c.isSequence) {
          c.loopIndex = 0;
          Rewind(c);
        } else {
          Apply(c, 0, 0);
        }
      }
    }
  }

  // The delay counts once, not per loop: delay 1, duration 2 and 3 loops end at 7.
  double EndTime(const Node& n) const {
    if (n.loops < 0) return n.delay + n.duration;  // endless: the end of the current loop
    return n.delay + static_cast<double>(n.duration) * std::max(1, n.loops);
  }

  // Ends a tween. `complete` jumps it to its end and fires OnComplete; a dead
  // target gets no call at all.
  void End(Node& n, bool complete) {
    if (!n.alive) return;
    if (TargetDead(n)) {
      n.alive = false;
      return;
    }
    if (complete) {
      // An endless tween stops at the end of the loop it is in.
      int savedLoops = n.loops;
      // A finite count is set just for the jump. At elapsed 5 with no delay and duration 2, it is
      // 2 + 1 = 3 loops, so the tween goes to time 6; a sequence counts from the loop it is
      // playing.
      if (n.loops < 0) {
        if (n.isSequence)
          n.loops = n.loopIndex + 1;
        else
          n.loops = n.duration > 0 ? static_cast<int>(std::max(0.0, n.elapsed - n.delay) / n.duration) + 1 : 1;
      }
      // A tween that has not ticked yet is started by this jump, so completing it early still
      // writes its end value.
      Goto(n, EndTime(n), false);
      n.loops = savedLoops;
      bool lost = n.targetLost;
      // Cleared before the callbacks, so a Kill from inside them returns at the alive test and
      // nothing is called twice.
      n.alive = false;
      if (lost) return;
      Invoke(n.onComplete, "complete");
    } else {
      n.alive = false;
    }
    Invoke(n.onKill, "kill");
  }

  // ---- tick --------------------------------------------------------------------
  void Update(float dt, float udt) {
    size_t count = active_.size();  // tweens created by callbacks start next tick
    // Indexed, not iterated: a callback may create a tween and make `active_` reallocate.
    for (size_t i = 0; i < count; ++i) {
      Node& n = At(active_[i]);
      if (!n.alive || n.parent != kNone || n.paused) continue;
      if (TargetDead(n)) {
        n.alive = false;
        continue;
      }
      n.elapsed += n.unscaled ? udt : dt;
      // If a callback killed the tween during the move, End has already called onKill, so it must
      // not be called again here.
      if (Goto(n, n.elapsed, true) && n.alive && !n.targetLost) {
        n.alive = false;
        Invoke(n.onComplete, "complete");
        Invoke(n.onKill, "kill");
      }
    }
    Compact();
  }

  // Closes the gaps in place and keeps creation order. `inUse` is tested first because a nested
  // node may already have been released along with its sequence.
  void Compact() {
    size_t w = 0;
    for (size_t r = 0; r < active_.size(); ++r) {
      uint32_t idx = active_[r];
      Node& n = At(idx);
      if (!n.inUse || n.parent != kNone) continue;  // freed with, or owned by, its sequence
      if (!n.alive) {
        Release(idx);
        continue;
      }
      active_[w++] = idx;
    }
    active_.resize(w);
  }

  // Visits a node and then its nested parts, depth first. Callers start from nodes without a
  // parent, so parts are reached through their sequence.
  template <class Fn>
  void ForEachWithTarget(Node& n, ObjectId id, Fn&& fn) {
    if (n.hasTarget && n.target == id) fn(n);
    for (size_t i = 0; i < n.entries.size(); ++i)
      if (n.entries[i].child != kNone) ForEachWithTarget(At(n.entries[i].child), id, fn);
  }

  // Ending a nested part leaves its sequence running. The count is taken up front, so tweens that
  // callbacks start on the same target survive.
  int KillTarget(ObjectId id, bool complete) {
    int killed = 0;
    size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
      Node& n = At(active_[i]);
      if (!n.alive || n.parent != kNone) continue;
      ForEachWithTarget(n, id, [&](Node& m) {
        if (!m.alive) return;
        End(m, complete);
        ++killed;
      });
    }
    return killed;
  }

  // Paused top-level tweens do not count, nor do parts already finished in this loop; parts still
  // waiting for their turn do.
  bool IsTweening(ObjectId id) {
    bool found = false;
    for (uint32_t idx : active_) {
      Node& n = At(idx);
      if (!n.alive || n.parent != kNone || n.paused) continue;
      ForEachWithTarget(n, id, [&](Node& m) { found = found || (m.alive && !m.done); });
      if (found) return true;
    }
    return false;
  }

  // A sequence counts as one, however many parts it holds.
  int KillAll(bool complete) {
    int killed = 0;
    size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
      Node& n = At(active_[i]);
      if (!n.alive || n.parent != kNone) continue;
      End(n, complete);
      ++killed;
    }
    return killed;
  }

  int PlayingCount() {
    int c = 0;
    for (uint32_t idx : active_) {
      Node& n = At(idx);
      c += n.alive && n.parent == kNone && !n.paused ? 1 : 0;
    }
    return c;
  }

 private:
  std::vector<std::unique_ptr<Node>> nodes_;  // stable addresses: callbacks may add tweens
  std::vector<uint32_t> free_;
  std::vector<uint32_t> active_;  // standalone tweens and sequences, in creation order
};

// Tests Exists first, so using a handle never creates the manager. The node found may already have
// ended.
Node* Find(uint32_t index, uint32_t gen) { return Manager::Exists() ? Manager::Get().Lookup(index, gen) : nullptr; }

// Keeps the id rather than the pointer, so later liveness tests never touch a destroyed object.
void SetTargetOn(Node& n, const Object* target) {
  n.hasTarget = target != nullptr;
  n.target = target ? target->instanceId() : ObjectId{};
}

}  // namespace

// ---- creation ----------------------------------------------------------------------

Tween Tween::Create(const Object* target, tween_detail::Reader read, tween_detail::Writer write, TweenValue end,
                    int dims, tween_detail::Blend blend, float duration) {
  Manager& m = Manager::Get();
  uint32_t idx = m.Allocate();
  Node& n = m.At(idx);
  SetTargetOn(n, target);
  n.read = std::move(read);
  n.write = std::move(write);
  n.end = end;
  // Keeps the per-component loops inside the four floats of a TweenValue.
  n.dims = std::clamp(dims, 0, 4);
  n.blend = blend;
  // A NaN or infinite duration becomes 0, which finishes on the first move with the end value.
  n.duration = std::isfinite(duration) ? duration : 0.0f;
  return Tween(idx, n.generation);
}

Tween Tween::CreatePath(const Object* target, tween_detail::Reader read, tween_detail::Writer write,
                        const Vector3* path, int count, float duration) {
  using Tr = TweenTraits<Vector3>;
  Tween t =
      Create(target, std::move(read), std::move(write), Tr::Pack(Vector3::zero()), Tr::kDims, Blend::Path, duration);
  Node& n = Manager::Get().At(t.index_);
  // The points are copied, so the caller may reuse its buffer at once. A negative count gives an
  // empty path, which holds the base value.
  n.path.assign(path, path + std::max(0, count));
  return t;
}

Tween Tween::Virtual(const Object* target, float from, float to, float duration, std::function<void(float)> onValue) {
  tween_detail::Reader read = [from] { return TweenValue{{from, 0, 0, 0}}; };
  tween_detail::Writer write;
  if (onValue) write = [f = std::move(onValue)](const TweenValue& v) { f(v.v[0]); };
  return Create(target, std::move(read), std::move(write), TweenValue{{to, 0, 0, 0}}, 1, Blend::Lerp, duration)
      .SetEase(Ease::Linear);
}

// The wait is stored as the duration, and the callback is the tween's onComplete. Completing the
// handle early therefore runs it at once, and a later OnComplete replaces it.
Tween Tween::DelayedCall(const Object* target, float delay, std::function<void()> callback) {
  return Create(target, nullptr, nullptr, {}, 0, Blend::Lerp, std::max(0.0f, delay)).OnComplete(std::move(callback));
}

// ---- statics -----------------------------------------------------------------------

int Tween::Kill(const Object* target, bool complete) {
  if (!target || !Manager::Exists()) return 0;
  return Manager::Get().KillTarget(target->instanceId(), complete);
}

bool Tween::IsTweening(const Object* target) {
  if (!target || !Manager::Exists()) return false;
  return Manager::Get().IsTweening(target->instanceId());
}

int Tween::KillAll(bool complete) { return Manager::Exists() ? Manager::Get().KillAll(complete) : 0; }
int Tween::PlayingCount() { return Manager::Exists() ? Manager::Get().PlayingCount() : 0; }
void Tween::Update(float dt, float udt) { Manager::Get().Update(dt, udt); }
void Tween::Reserve(int count) {
  Manager::Get().Reserve(count);
  tween_detail::ReservePaths();
}

// ---- settings ----------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease, float overshoot) {
  if (Node* n = Find(index_, generation_)) {
    n->ease = ease;
    n->overshoot = overshoot;
  }
  return *this;
}

Tween& Tween::SetEase(std::string_view name) {
  Ease e;
  if (TryEaseFromName(name, e)) return SetEase(e);
  Logger::Warning("unknown ease: " + std::string(name));
  return *this;
}

// Set this before adding the tween to a sequence: AddPart measures a part's length only once. The
// same goes for SetLoops.
Tween& Tween::SetDelay(float seconds) {
  if (Node* n = Find(index_, generation_)) n->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (Node* n = Find(index_, generation_)) {
    n->loops = loops < 0 ? -1 : std::max(1, loops);
    n->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
  if (Node* n = Find(index_, generation_)) n->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  // Startup and From use the flag up, so later changes are ignored; for a relative From, call
  // SetRelative first.
  if (Node* n = Find(index_, generation_); n && !n->started) n->relative = relative;
  return *this;
}

// Swaps the ends: with the value at 2 and 10 given, it writes 10 now and tweens back to 2;
// relative, it starts from 12. The current value is read here, not after the delay. Since this
// marks the tween as started, AddPart refuses it afterwards.
Tween& Tween::From() {
  Node* n = Find(index_, generation_);
  if (!n || n->started || n->isSequence || n->blend == Blend::Path) return *this;
  TweenValue from = n->end;
  n->started = true;
  n->start = n->read ? n->read() : TweenValue{};
  TweenValue to = n->start;
  if (n->relative)
    for (int i = 0; i < n->dims; ++i) from.v[i] += to.v[i];
  n->start = from;
  n->end = to;
  for (int i = 0; i < 4; ++i) n->change.v[i] = n->end.v[i] - n->start.v[i];
  if (n->write && !(n->hasTarget && !ObjectRegistry::Alive(n->target))) n->write(n->start);
  return *this;
}

Tween& Tween::SetTarget(const Object* target) {
  if (Node* n = Find(index_, generation_)) SetTargetOn(*n, target);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> cb) {
  if (Node* n = Find(index_, generation_)) n->onComplete = std::move(cb);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> cb) {
  if (Node* n = Find(index_, generation_)) n->onUpdate = std::move(cb);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> cb) {
  if (Node* n = Find(index_, generation_)) n->onKill = std::move(cb);
  return *this;
}

// ---- control -----------------------------------------------------------------------

void Tween::Kill(bool complete) {
  if (Node* n = Find(index_, generation_)) Manager::Get().End(*n, complete);
}
void Tween::Pause() {
  if (Node* n = Find(index_, generation_)) n->paused = true;
}
void Tween::Play() {
  if (Node* n = Find(index_, generation_)) n->paused = false;
}
// A nested part reads as inactive once it has finished its turn, and as active again when its
// sequence loops.
bool Tween::IsActive() const {
  Node* n = Find(index_, generation_);
  return n && n->alive && !n->done;
}
bool Tween::IsPlaying() const {
  Node* n = Find(index_, generation_);
  return n && n->alive && !n->done && !n->paused;
}
float Tween::Duration() const {
  Node* n = Find(index_, generation_);
  return n ? n->duration : 0.0f;
}
float Tween::Elapsed() const {
  Node* n = Find(index_, generation_);
  return n ? static_cast<float>(std::max(0.0, n->elapsed - n->delay)) : 0.0f;
}

// ---- sequences ---------------------------------------------------------------------

Sequence Sequence::Create() {
  Manager& m = Manager::Get();
  uint32_t idx = m.Allocate();
  Node& n = m.At(idx);
  n.isSequence = true;
  n.ease = Ease::Linear;
  return Sequence(idx, n.generation);
}

namespace {
// The node of a sequence that can still be built, or null (with a warning).
Node* Buildable(uint32_t index, uint32_t gen) {
  Node* s = Find(index, gen);
  if (!s || !s->alive || !s->isSequence) return nullptr;
  // `elapsed` catches a sequence still in its delay, which has been ticked but not started.
  if (s->started || s->elapsed > 0) {
    Logger::Warning("sequence already playing: parts can only be added before it starts");
    return nullptr;
  }
  return s;
}

float PartLength(const Node& c) {
  int loops = c.loops < 0 ? 1 : c.loops;  // an endless part would never let the timeline end
  return c.delay + std::max(0.0f, c.duration) * static_cast<float>(loops);
}

bool AddPart(uint32_t seqIndex, Node& s, float at, Tween t, uint32_t tIndex, uint32_t tGen) {
  Node* c = Find(tIndex, tGen);
  if (!c || !c->alive) return false;
  // A node in two sequences would be moved by both and released with either, and a sequence
  // holding itself would recurse without end.
  if (c->parent != kNone || c->started || tIndex == seqIndex) {
    Logger::Warning("tween already playing or nested: not added to the sequence");
    return false;
  }
  if (c->loops < 0) c->loops = 1;
  // From here on Update skips the part, and the next compaction takes it off the active list.
  c->parent = seqIndex;
  s.entries.push_back({at, tIndex, nullptr, false});
  // The timeline only ever grows to fit: joining a part shorter than the current one changes
  // nothing.
  s.duration = std::max(s.duration, at + PartLength(*c));
  return true;
}
}  // namespace

// Starts at the current end of the timeline: after parts of 1 and 2 seconds the second sits at 1,
// the duration is 3, and a Join would start at 1. A refused part leaves the Join position alone.
Sequence& Sequence::Append(Tween t) {
  if (Node* s = Buildable(index_, generation_)) {
    float at = s->duration;
    if (AddPart(index_, *s, at, t, t.index_, t.generation_)) s->lastAppendStart = at;
  }
  return *this;
}

Sequence& Sequence::Join(Tween t) {
  if (Node* s = Buildable(index_, generation_)) AddPart(index_, *s, s->lastAppendStart, t, t.index_, t.generation_);
  return *this;
}

// Does not move the Join position, but a part reaching past the end lengthens the timeline, so the
// next Append starts after it.
Sequence& Sequence::Insert(float atTime, Tween t) {
  if (Node* s = Buildable(index_, generation_)) AddPart(index_, *s, std::max(0.0f, atTime), t, t.index_, t.generation_);
  return *this;
}

// Only the length grows, so a Join after the gap still lines up with the part before it, and a gap
// at the very end delays completion.
Sequence& Sequence::AppendInterval(float seconds) {
  if (Node* s = Buildable(index_, generation_)) s->duration += std::max(0.0f, seconds);
  return *this;
}

// Shifts everything already added, including the Join position: parts at 0 and 1 move to 0.5 and
// 1.5 for an interval of 0.5.
Sequence& Sequence::PrependInterval(float seconds) {
  if (Node* s = Buildable(index_, generation_)) {
    float d = std::max(0.0f, seconds);
    for (auto& e : s->entries) e.at += d;
    s->duration += d;
    s->lastAppendStart += d;
  }
  return *this;
}

// A part appended next gets the same start time, but the callback runs first because it was added
// first.
Sequence& Sequence::AppendCallback(std::function<void()> cb) {
  if (Node* s = Buildable(index_, generation_)) s->entries.push_back({s->duration, kNone, std::move(cb), false});
  return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> cb) {
  if (Node* s = Buildable(index_, generation_)) {
    float at = std::max(0.0f, atTime);
    s->entries.push_back({at, kNone, std::move(cb), false});
    // A callback past the end stretches the timeline, so the sequence cannot finish before
    // reaching it.
    s->duration = std::max(s->duration, at);
  }
  return *this;
}

}  // namespace tt
