#pragma once
// Tween shortcuts for transforms. Every one targets the Transform itself, so
// Tween::Kill(transform) stops them; a null transform gives an empty handle.
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"

namespace tt {

enum class RotateMode {
  Fast,           // the shortest way round on each axis (never more than 180 degrees)
  FastBeyond360,  // the euler angles exactly as given (spins of 720 degrees)
};

Tween DOMove(Transform* t, Vector3 to, float duration);
Tween DOMoveX(Transform* t, float to, float duration);
Tween DOMoveY(Transform* t, float to, float duration);
Tween DOMoveZ(Transform* t, float to, float duration);
Tween DOLocalMove(Transform* t, Vector3 to, float duration);
Tween DOLocalMoveX(Transform* t, float to, float duration);
Tween DOLocalMoveY(Transform* t, float to, float duration);
Tween DOLocalMoveZ(Transform* t, float to, float duration);

Tween DOScale(Transform* t, Vector3 to, float duration);
Tween DOScale(Transform* t, float to, float duration);
Tween DOScaleX(Transform* t, float to, float duration);
Tween DOScaleY(Transform* t, float to, float duration);

Tween DORotate(Transform* t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform* t, Quaternion to, float duration);
Tween DOLocalRotateQuaternion(Transform* t, Quaternion to, float duration);

// Shakes the local position around where it is when the shake starts, and ends
// there. `vibrato` is how many moves per second, `randomness` (0-180 degrees) how
// far each move may turn from the opposite of the last, `fadeOut` shrinks the moves
// towards the end.
Tween DOShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakePosition(Transform* t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
// Punches: out by `punch`, back past the start by `elasticity` (0-1) of it, dying
// away over `vibrato` swings per second, ending on the start value.
Tween DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);

namespace tween_detail {
// The offsets a shake or punch visits (the last is zero); exposed for tests.
void ShakePath(std::vector<Vector3>& out, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut);
void PunchPath(std::vector<Vector3>& out, float duration, Vector3 punch, int vibrato, float elasticity);
// Makes this thread's path buffer (Tween::Reserve calls it).
void ReservePaths();
}  // namespace tween_detail

}  // namespace tt
