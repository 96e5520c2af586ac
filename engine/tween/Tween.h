#pragma once
// Tweens: a value animated from its current state to an end value over a duration
// with an ease, through a getter/setter pair, tied to a target object.
//
//   DOLocalMoveY(t, 2.0f, 1.0f).SetEase(Ease::OutCubic).OnComplete([] { ... });
//   Tween::To<float>(image, [=] { return image->fill; }, [=](float v) { image->fill = v; }, 1.0f, 0.5f);
//   Tween::Kill(transform);  // every tween of that target, without completing
//
// Tweens start on the next tween tick (the start value is read then, after any
// delay), run in scaled time unless SetUpdate(true), and are ticked once per frame in
// Phase::Tweens. A tween whose target has been destroyed ends silently: no setter
// and no callback touches a dead target. Handles stay safe after the tween ended
// (they just report !IsActive()). A callback that throws is logged and skipped.
// Tween objects are pooled: once warm, running tweens allocate nothing.
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"

namespace tt {

enum class LoopType { Restart, Yoyo, Incremental };

// Up to four floats: the packed form of every tweenable value.
struct TweenValue {
  float v[4] = {0, 0, 0, 0};
};

// How a value type packs into a TweenValue. Specialise it to tween your own type.
template <class T>
struct TweenTraits;

template <>
struct TweenTraits<float> {
  static constexpr int kDims = 1;
  static constexpr bool kSlerp = false;
  static TweenValue Pack(float f) { return {{f, 0, 0, 0}}; }
  static float Unpack(const TweenValue& t) { return t.v[0]; }
};
template <>
struct TweenTraits<Vector2> {
  static constexpr int kDims = 2;
  static constexpr bool kSlerp = false;
  static TweenValue Pack(Vector2 p) { return {{p.x, p.y, 0, 0}}; }
  static Vector2 Unpack(const TweenValue& t) { return {t.v[0], t.v[1]}; }
};
template <>
struct TweenTraits<Vector3> {
  static constexpr int kDims = 3;
  static constexpr bool kSlerp = false;
  static TweenValue Pack(Vector3 p) { return {{p.x, p.y, p.z, 0}}; }
  static Vector3 Unpack(const TweenValue& t) { return {t.v[0], t.v[1], t.v[2]}; }
};
template <>
struct TweenTraits<Color> {
  static constexpr int kDims = 4;
  static constexpr bool kSlerp = false;
  static TweenValue Pack(Color c) { return {{c.r, c.g, c.b, c.a}}; }
  static Color Unpack(const TweenValue& t) { return {t.v[0], t.v[1], t.v[2], t.v[3]}; }
};
template <>
struct TweenTraits<Quaternion> {
  static constexpr int kDims = 4;
  static constexpr bool kSlerp = true;  // spherical interpolation, relative = multiply
  static TweenValue Pack(Quaternion q) { return {{q.x, q.y, q.z, q.w}}; }
  static Quaternion Unpack(const TweenValue& t) { return {t.v[0], t.v[1], t.v[2], t.v[3]}; }
};

namespace tween_detail {
using Reader = std::function<TweenValue()>;
using Writer = std::function<void(const TweenValue&)>;
enum class Blend : uint8_t { Lerp, Slerp, ShortestEuler, Path };
// Whether a getter or setter was given (an empty std::function or nullptr: not).
template <class F>
bool Given(const F& f) {
  if constexpr (std::is_null_pointer_v<F>) {
    return false;
  } else if constexpr (std::is_constructible_v<bool, const F&>) {
    return static_cast<bool>(f);
  } else {
    return true;
  }
}
}  // namespace tween_detail

class Sequence;

class Tween {
 public:
  Tween() = default;

  // ---- creation --------------------------------------------------------------
  // Tweens the value behind getter/setter to `end`. `target` (may be null) is the
  // object the tween belongs to: Kill(target) finds it, and its destruction ends the
  // tween silently.
  // The getter and setter are kept as given (a small lambda stays inside the
  // tween's own function objects: starting a tween allocates nothing).
  template <class T, class Get, class Set>
  static Tween To(const Object* target, Get getter, Set setter, T end, float duration) {
    using Tr = TweenTraits<T>;
    tween_detail::Reader read;
    if constexpr (!std::is_null_pointer_v<Get>)
      if (tween_detail::Given(getter)) read = [g = std::move(getter)] { return Tr::Pack(g()); };
    tween_detail::Writer write;
    if constexpr (!std::is_null_pointer_v<Set>)
      if (tween_detail::Given(setter)) write = [s = std::move(setter)](const TweenValue& v) { s(Tr::Unpack(v)); };
    return Create(target, std::move(read), std::move(write), Tr::Pack(end), Tr::kDims,
                  Tr::kSlerp ? tween_detail::Blend::Slerp : tween_detail::Blend::Lerp, duration);
  }
  template <class T, class Get, class Set>
  static Tween To(Get getter, Set setter, T end, float duration) {
    return To<T>(nullptr, std::move(getter), std::move(setter), end, duration);
  }
  // Tweens only the alpha of a colour reached through getter/setter (fades).
  template <class Get, class Set>
  static Tween ToAlpha(const Object* target, Get getter, Set setter, float alpha, float duration) {
    tween_detail::Reader read;
    tween_detail::Writer write;
    if constexpr (!std::is_null_pointer_v<Get>) {
      if (tween_detail::Given(getter)) {
        read = [getter] { return TweenValue{{getter().a, 0, 0, 0}}; };
        if constexpr (!std::is_null_pointer_v<Set>)
          if (tween_detail::Given(setter))
            write = [getter = std::move(getter), setter = std::move(setter)](const TweenValue& v) {
              Color c = getter();
              c.a = v.v[0];
              setter(c);
            };
      }
    }
    return Create(target, std::move(read), std::move(write), TweenValue{{alpha, 0, 0, 0}}, 1, tween_detail::Blend::Lerp,
                  duration);
  }
  // A float from `from` to `to`, handed to `onValue` every tick (no getter needed).
  static Tween Virtual(const Object* target, float from, float to, float duration, std::function<void(float)> onValue);
  // Runs `callback` after `delay` seconds (a tween with no value).
  static Tween DelayedCall(const Object* target, float delay, std::function<void()> callback);

  // Low-level creation used by the shortcuts; `dims` floats of `end` are used.
  static Tween Create(const Object* target, tween_detail::Reader read, tween_detail::Writer write, TweenValue end,
                      int dims, tween_detail::Blend blend, float duration);
  // A tween whose value is `base` + the offset along `path` (shakes and punches):
  // the offsets are visited at equal time steps, starting and ending at zero offset.
  // `read` and `write` carry the base as a Vector3 (TweenTraits<Vector3>).
  static Tween CreatePath(const Object* target, tween_detail::Reader read, tween_detail::Writer write,
                          const Vector3* path, int count, float duration);

  // ---- by target -------------------------------------------------------------
  // Ends every tween of `target` (also inside sequences); with `complete` each
  // jumps to its end value and fires OnComplete first. Returns how many ended.
  static int Kill(const Object* target, bool complete = false);
  static bool IsTweening(const Object* target);
  static int KillAll(bool complete = false);
  static int PlayingCount();  // standalone tweens and sequences still running

  // One tick of every running tween. The engine calls it in Phase::Tweens; tests and
  // benchmarks may call it directly.
  static void Update(float deltaTime, float unscaledDeltaTime);
  // Pre-sizes the pool so the first busy frame does not allocate.
  static void Reserve(int count);

  // ---- settings (chainable; no-ops on a dead handle) -------------------------
  Tween& SetEase(Ease ease, float overshoot = 1.70158f);
  Tween& SetEase(std::string_view easeName);
  Tween& SetDelay(float seconds);
  // `loops` -1 repeats for ever; 0 and 1 both play once.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: unscaled time (runs on while the game is slowed or paused).
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetRelative(bool relative = true);
  // Jumps to the given end value now and tweens back to the current value.
  Tween& From();
  Tween& SetTarget(const Object* target);
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnUpdate(std::function<void()> callback);
  // Whenever the tween ends (completed or killed), except by its target's death.
  Tween& OnKill(std::function<void()> callback);

  // ---- control ----------------------------------------------------------------
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();
  bool IsActive() const;
  bool IsPlaying() const;
  float Duration() const;  // one loop, without delay
  float Elapsed() const;   // since the delay ended, all loops
  explicit operator bool() const { return IsActive(); }
  bool operator==(const Tween& o) const { return index_ == o.index_ && generation_ == o.generation_; }

 protected:
  friend class Sequence;
  Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0 never names a live tween
};

// A timeline of tweens and callbacks. Build it in the frame it is created (before
// its first tick); it then plays as one tween. Nested tweens read their start value
// when the timeline reaches them. Kill(true) jumps every part to its end and fires
// only the sequence's own OnComplete, not the callbacks inside.
class Sequence : public Tween {
 public:
  Sequence() = default;
  static Sequence Create();

  Sequence& Append(Tween t);
  Sequence& Join(Tween t);  // at the start time of the last appended part
  Sequence& Insert(float atTime, Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atTime, std::function<void()> callback);

  // The settings, returning the sequence for chaining.
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
  Sequence& SetDelay(float s) { Tween::SetDelay(s); return *this; }
  Sequence& SetUpdate(bool unscaled) { Tween::SetUpdate(unscaled); return *this; }
  Sequence& SetTarget(const Object* target) { Tween::SetTarget(target); return *this; }
  Sequence& SetEase(Ease e, float overshoot = 1.70158f) { Tween::SetEase(e, overshoot); return *this; }
  Sequence& OnComplete(std::function<void()> cb) { Tween::OnComplete(std::move(cb)); return *this; }
  Sequence& OnUpdate(std::function<void()> cb) { Tween::OnUpdate(std::move(cb)); return *this; }
  Sequence& OnKill(std::function<void()> cb) { Tween::OnKill(std::move(cb)); return *this; }

 private:
  Sequence(uint32_t index, uint32_t generation) : Tween(index, generation) {}
};

}  // namespace tt
