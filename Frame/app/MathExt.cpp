/*
 * Parses vectors from text and computes angles and launch velocities. Text goes through a strict
 * parser that accepts a part only if all of it is one finite number. A part that fails is logged
 * and becomes 0, so the other parts still count.
 */
#include "Frame/app/MathExt.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A finite decimal number filling the whole text (surrounding blanks and a leading
// '+' allowed), or nothing.
std::optional<float> ParseDecimal(std::string_view text) {
  text = Trim(text);
  // from_chars rejects a leading '+', so it is dropped here; "+-3" keeps both signs and fails.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // Refuses leftover characters, as in "1.5x", and the words nan and inf, which from_chars itself
  // accepts.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

float PartOrZero(std::string_view part, std::string_view whole) {
  if (auto v = ParseDecimal(part)) return *v;
  Log::DebugError("MathExt.StringToVector3: bad number \"" + std::string(part) + "\" in \"" + std::string(whole) +
                  "\", using 0");
  return 0;
}

}  // namespace

tt::Vector3 MathExt::StringToVector3(std::string_view str) {
  if (str.empty()) return tt::Vector3::zero();
  tt::Vector3 result;
  std::string_view rest = str;
  bool exhausted = false;
  for (int i = 0; i < 3; ++i) {
    // For "7" the first pass finds no comma, so parts 2 and 3 are each logged.
    if (exhausted) {
      Log::DebugError("MathExt.StringToVector3: part " + std::to_string(i + 1) + " missing in \"" + std::string(str) +
                      "\", using 0");
      continue;
    }
    size_t comma = rest.find(',');
    result[i] = PartOrZero(rest.substr(0, comma), str);
    if (comma == std::string_view::npos)
      exhausted = true;
    else
      rest.remove_prefix(comma + 1);
  }
  return result;
}

tt::Vector3 MathExt::StringToVector3(std::string_view str1, std::string_view str2, std::string_view str3) {
  return {PartOrZero(str1, str1), PartOrZero(str2, str2), PartOrZero(str3, str3)};
}

float MathTool::GetAngleBetweenVector(tt::Vector2 start, tt::Vector2 end) {
  double dx = static_cast<double>(end.x) - start.x;
  double dy = static_cast<double>(end.y) - start.y;
  double angle = std::atan2(dy, dx) * (180.0 / 3.14159265358979323846);
  // atan2 gives -180 to 180; adding 360 turns -90 into 270.
  if (angle < 0) angle += 360.0;
  return static_cast<float>(tt::Mathf::RoundToEven(angle));
}

tt::Vector3 MathTool::GetParabolaSpeed(tt::Vector3 startPos, tt::Vector3 endPos, float time, float g) {
  // Written as a negation so that a NaN time is refused too.
  if (!(time > 0)) {
    Log::DebugError("MathTool.GetParabolaSpeed: flight time must be positive, got " + std::to_string(time));
    return tt::Vector3::zero();
  }
  // Solves end = start + v*t + g*t*t/2 for v: with y from 2 to 0, t = 0.8 and g = -9.81, v.y is
  // -2.5 + 3.924 = 1.424.
  return {(endPos.x - startPos.x) / time, (endPos.y - startPos.y) / time - g * time / 2, (endPos.z - startPos.z) / time};
}
