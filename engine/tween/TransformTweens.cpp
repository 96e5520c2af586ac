/*
 * Builds tweens that move, turn, scale, shake or punch a Transform. Each gets a pair of callbacks,
 * one that reads the animated property into a TweenValue and one that writes a blended value back,
 * together with the number of components in use and the kind of blend. Shakes and punches first
 * fill a scratch list of offsets that ends in zero, and then hand that list to Tween::CreatePath.
 * A null Transform gives an empty Tween throughout.
 */
#include "engine/tween/TransformTweens.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"

namespace tt {

namespace {
using tween_detail::Blend;

// Drives all three components at once and writes the whole vector each time, so it overrides
// whatever else moves a single axis of the same property.
template <class Get, class Set>
Tween Vec3(Transform* t, Get get, Set set, Vector3 to, float duration, Blend blend = Blend::Lerp) {
  if (!t) return {};
  tween_detail::Reader read = [t, get] { return TweenTraits<Vector3>::Pack(get(t)); };
  tween_detail::Writer write = [t, set](const TweenValue& v) { set(t, TweenTraits<Vector3>::Unpack(v)); };
  return Tween::Create(t, std::move(read), std::move(write), TweenTraits<Vector3>::Pack(to), 3, blend, duration);
}

Vector3 WorldPos(Transform* t) { return t->position(); }
void SetWorldPos(Transform* t, Vector3 p) { t->setPosition(p); }
Vector3 LocalPos(Transform* t) { return t->localPosition(); }
void SetLocalPos(Transform* t, Vector3 p) { t->setLocalPosition(p); }
Vector3 LocalScale(Transform* t) { return t->localScale(); }
void SetLocalScale(Transform* t, Vector3 s) { t->setLocalScale(s); }

// The accessors are template arguments, so both callbacks hold only the target
// and the axis: small enough for std::function to keep inline.
template <Vector3 (*Get)(Transform*), void (*Set)(Transform*, Vector3)>
Tween Axis(Transform* t, int axis, float to, float duration) {
  if (!t) return {};
  tween_detail::Reader read = [t, axis] { return TweenValue{{Get(t)[axis], 0, 0, 0}}; };
  tween_detail::Writer write = [t, axis](const TweenValue& v) {
    // The vector is read afresh on every write and only one component replaced, so tweens on
    // different axes of one target can run side by side: an x tween keeps the y that another tween
    // has just written.
    Vector3 p = Get(t);
    p[axis] = v.v[0];
    Set(t, p);
  };
  return Tween::Create(t, std::move(read), std::move(write), TweenValue{{to, 0, 0, 0}}, 1, Blend::Lerp, duration);
}

Tween Quat(Transform* t, bool local, Quaternion to, float duration) {
  if (!t) return {};
  tween_detail::Reader read = [t, local] {
    return TweenTraits<Quaternion>::Pack(local ? t->localRotation() : t->rotation());
  };
  tween_detail::Writer write = [t, local](const TweenValue& v) {
    // Blended components can drift from unit length, and a rotation must be a unit quaternion.
    Quaternion q = TweenTraits<Quaternion>::Unpack(v).Normalized();
    local ? t->setLocalRotation(q) : t->setRotation(q);
  };
  return Tween::Create(t, std::move(read), std::move(write), TweenTraits<Quaternion>::Pack(to), 4, Blend::Slerp,
                       duration);
}

// Animates the three angles and not a quaternion. Fast selects the ShortestEuler blend; any other
// mode blends the angles linearly as given, so going from 0 to 720 passes through every angle
// between instead of ending where it began.
Tween Euler(Transform* t, bool local, Vector3 euler, float duration, RotateMode mode) {
  if (!t) return {};
  tween_detail::Reader read = [t, local] {
    return TweenTraits<Vector3>::Pack(local ? t->localEulerAngles() : t->eulerAngles());
  };
  tween_detail::Writer write = [t, local](const TweenValue& v) {
    Vector3 e = TweenTraits<Vector3>::Unpack(v);
    local ? t->setLocalEulerAngles(e) : t->setEulerAngles(e);
  };
  return Tween::Create(t, std::move(read), std::move(write), TweenTraits<Vector3>::Pack(euler), 3,
                       mode == RotateMode::Fast ? Blend::ShortestEuler : Blend::Lerp, duration);
}

// The offsets are copied into the tween: one buffer serves every shake and punch.
constexpr int kMostMoves = 1000;

// Room for the longest path from the start: a shake allocates nothing.
std::vector<Vector3>& PathScratch() {
  // One buffer per thread, built on that thread's first call. Its capacity is the same limit that
  // Moves clamps to, so filling a path does not make it grow.
  thread_local std::vector<Vector3> path = [] {
    std::vector<Vector3> room;
    room.reserve(kMostMoves);
    return room;
  }();
  return path;
}

// Acts on the local scale or the local position, so a shaken object moves in its parent's space
// and still follows the parent.
Tween Path(Transform* t, bool scale, const std::vector<Vector3>& path, float duration) {
  if (!t) return {};
  // Small enough to be held inline: a shake or punch allocates nothing.
  tween_detail::Reader read = [t, scale] {
    return TweenTraits<Vector3>::Pack(scale ? t->localScale() : t->localPosition());
  };
  tween_detail::Writer write = [t, scale](const TweenValue& v) {
    const Vector3 p = TweenTraits<Vector3>::Unpack(v);
    scale ? t->setLocalScale(p) : t->setLocalPosition(p);
  };
  return Tween::CreatePath(t, std::move(read), std::move(write), path.data(), static_cast<int>(path.size()), duration);
}

// Number of path points, including the final zero: duration times vibrato, with the fraction
// dropped. For example, 0.5 at vibrato 10 gives 5, while 0.05 gives 0 and is raised to 2. At least
// two points are needed because the fades divide by count - 1.
int Moves(float duration, int vibrato) {
  float n = std::max(0.0f, duration) * static_cast<float>(std::max(0, vibrato));
  return std::clamp(static_cast<int>(n), 2, kMostMoves);
}
}  // namespace

namespace tween_detail {

// Builds the buffer ahead of time, for the calling thread only.
void ReservePaths() { PathScratch(); }

void ShakePath(std::vector<Vector3>& out, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  int count = Moves(duration, vibrato);
  out.clear();
  randomness = Mathf::Clamp(randomness, 0.0f, 180.0f);
  // Each move heads roughly back the way the last came, turned by up to `randomness`.
  Vector3 dir = Quaternion::Euler(Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), 0) * Vector3::forward();
  for (int i = 0; i < count - 1; ++i) {
    // Falls in even steps: with a count of 5 the factors are 1, 0.75, 0.5 and 0.25, and the
    // closing zero completes the row.
    float fade = fadeOut ? static_cast<float>(count - 1 - i) / static_cast<float>(count - 1) : 1.0f;
    if (i > 0) {
      Vector3 axis = Vector3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
      // A random axis that normalises to zero cannot define a turn, so up stands in for it.
      Quaternion turn = Quaternion::AngleAxis(Random::Range(-randomness, randomness), axis.Normalized().SqrMagnitude() > 0 ? axis.Normalized() : Vector3::up());
      // With randomness 0 the turn is nil and the shake swings back and forth along one line.
      dir = (turn * -dir).Normalized();
    }
    // Strength is applied axis by axis, so a zero component keeps that axis still.
    out.push_back(Vector3::Scale(dir, strength) * fade);
  }
  // The last offset is zero, so the shake ends on the pose it began from.
  out.push_back(Vector3::zero());
}

void PunchPath(std::vector<Vector3>& out, float duration, Vector3 punch, int vibrato, float elasticity) {
  int count = Moves(duration, vibrato);
  out.clear();
  elasticity = Mathf::Clamp01(elasticity);
  for (int i = 0; i < count - 1; ++i) {
    float fade = static_cast<float>(count - 1 - i) / static_cast<float>(count - 1);
    // Even moves go along the punch and odd ones swing back past rest by the elasticity. With a
    // punch of 1, a count of 5 and elasticity 0.5 the offsets are 1, -0.375, 0.5, -0.125 and 0;
    // with elasticity 0 the odd moves only return to rest.
    float sign = (i % 2 == 0) ? 1.0f : -elasticity;
    out.push_back(punch * (fade * sign));
  }
  out.push_back(Vector3::zero());
}

}  // namespace tween_detail

Tween DOMove(Transform* t, Vector3 to, float d) { return Vec3(t, WorldPos, SetWorldPos, to, d); }
Tween DOMoveX(Transform* t, float to, float d) { return Axis<WorldPos, SetWorldPos>(t, 0, to, d); }
Tween DOMoveY(Transform* t, float to, float d) { return Axis<WorldPos, SetWorldPos>(t, 1, to, d); }
Tween DOMoveZ(Transform* t, float to, float d) { return Axis<WorldPos, SetWorldPos>(t, 2, to, d); }
Tween DOLocalMove(Transform* t, Vector3 to, float d) { return Vec3(t, LocalPos, SetLocalPos, to, d); }
Tween DOLocalMoveX(Transform* t, float to, float d) { return Axis<LocalPos, SetLocalPos>(t, 0, to, d); }
Tween DOLocalMoveY(Transform* t, float to, float d) { return Axis<LocalPos, SetLocalPos>(t, 1, to, d); }
Tween DOLocalMoveZ(Transform* t, float to, float d) { return Axis<LocalPos, SetLocalPos>(t, 2, to, d); }
Tween DOScale(Transform* t, Vector3 to, float d) { return Vec3(t, LocalScale, SetLocalScale, to, d); }
Tween DOScale(Transform* t, float to, float d) { return DOScale(t, Vector3(to, to, to), d); }
Tween DOScaleX(Transform* t, float to, float d) { return Axis<LocalScale, SetLocalScale>(t, 0, to, d); }
Tween DOScaleY(Transform* t, float to, float d) { return Axis<LocalScale, SetLocalScale>(t, 1, to, d); }

Tween DORotate(Transform* t, Vector3 e, float d, RotateMode m) { return Euler(t, false, e, d, m); }
Tween DOLocalRotate(Transform* t, Vector3 e, float d, RotateMode m) { return Euler(t, true, e, d, m); }
Tween DORotateQuaternion(Transform* t, Quaternion q, float d) { return Quat(t, false, q, d); }
Tween DOLocalRotateQuaternion(Transform* t, Quaternion q, float d) { return Quat(t, true, q, d); }

Tween DOShakePosition(Transform* t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  // Tested before the path is made, so a null target draws no random numbers and leaves the
  // scratch buffer alone.
  if (!t) return {};
  std::vector<Vector3>& path = PathScratch();
  tween_detail::ShakePath(path, duration, strength, vibrato, randomness, fadeOut);
  return Path(t, false, path, duration);
}
// Uses the same strength on all three axes, z included; pass a vector to keep the shake in a
// plane.
Tween DOShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return DOShakePosition(t, duration, Vector3(strength, strength, strength), vibrato, randomness, fadeOut);
}
Tween DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!t) return {};
  // The buffer is shared with the shakes on this thread and refilled by each call, so its contents
  // hold only until the next shake or punch is made.
  std::vector<Vector3>& path = PathScratch();
  tween_detail::PunchPath(path, duration, punch, vibrato, elasticity);
  return Path(t, true, path, duration);
}
Tween DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!t) return {};
  std::vector<Vector3>& path = PathScratch();
  tween_detail::PunchPath(path, duration, punch, vibrato, elasticity);
  return Path(t, false, path, duration);
}

}  // namespace tt
