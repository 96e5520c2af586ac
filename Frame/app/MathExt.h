#pragma once
// Small math helpers: vectors from layout text, angles and launch speeds.
#include <string>
#include <string_view>

#include "engine/core/Math.h"

struct MathExt {
  // "x,y,z" (extra parts ignored); the empty text is zero. A missing or unreadable
  // part logs an error and reads as 0.
  static tt::Vector3 StringToVector3(std::string_view str);
  static tt::Vector3 StringToVector3(std::string_view str1, std::string_view str2, std::string_view str3);
};

struct MathTool {
  // Direction of end - start in whole degrees counter-clockwise from +x, in [0, 360]
  // (halves round to even, so 359.5 and above give 360).
  static float GetAngleBetweenVector(tt::Vector2 start, tt::Vector2 end);
  // Launch velocity reaching endPos after `time` seconds under vertical acceleration
  // g (negative downwards). A time that is not positive logs an error and gives zero.
  static tt::Vector3 GetParabolaSpeed(tt::Vector3 startPos, tt::Vector3 endPos, float time, float g);
};
