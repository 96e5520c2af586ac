/*
 * Reads a transform's position or angles and rounds each component to two decimals; a null
 * transform gives a default vector.
 */
#include "Frame/app/TransformExt.h"

namespace {
// Halves go to even: 0.125 becomes 0.12 and 0.375 becomes 0.38.
tt::Vector3 Round2(tt::Vector3 v) {
  using tt::Mathf::RoundToEven;
  return {RoundToEven(v.x, 2), RoundToEven(v.y, 2), RoundToEven(v.z, 2)};
}
}  // namespace

tt::Vector3 TransformExt::RoundPos(const tt::Transform* tran) { return tran ? Round2(tran->position()) : tt::Vector3{}; }

tt::Vector3 TransformExt::RoundLoacAngle(const tt::Transform* tran) {
  return tran ? Round2(tran->localEulerAngles()) : tt::Vector3{};
}

tt::Vector3 TransformExt::RoundAngle(const tt::Transform* tran) {
  return tran ? Round2(tran->eulerAngles()) : tt::Vector3{};
}
