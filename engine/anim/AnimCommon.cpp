/*
 * Evaluates colour and float keys by linear blending between neighbours, and reads such keys,
 * vectors and ranges from JSON. The evaluators rely on keys being in time order, which the
 * gradient and curve readers ensure by sorting. Outside the keyed span the first or last value
 * holds.
 */
#include "engine/anim/AnimCommon.h"

#include <algorithm>

namespace tt {

Color ColorGradient::Evaluate(float t) const {
  if (keys.empty()) return Color::white();
  if (t <= keys.front().first) return keys.front().second;
  // Two keys at one time make a step: exactly at that time the earlier one is used, just after it
  // the blend starts from the later one.
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].first) {
      float span = keys[i].first - keys[i - 1].first;
      float u = span > 0 ? (t - keys[i - 1].first) / span : 1.0f;
      return Color::Lerp(keys[i - 1].second, keys[i].second, u);
    }
  }
  return keys.back().second;
}

float FloatCurve::Evaluate(float t, float fallback) const {
  if (keys.empty()) return fallback;
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].first) {
      // With keys (0, 0) and (0.5, 2), t = 0.25 gives span 0.5, u 0.5 and the value 1.
      float span = keys[i].first - keys[i - 1].first;
      float u = span > 0 ? (t - keys[i - 1].first) / span : 1.0f;
      return Mathf::LerpUnclamped(keys[i - 1].second, keys[i].second, u);
    }
  }
  return keys.back().second;
}

namespace anim_detail {

// A lone number fills all three axes and a pair leaves z at 0; on failure `out` is untouched.
bool ReadVector3(const nlohmann::json& j, Vector3& out) {
  if (j.is_number()) {
    float f = j.get<float>();
    out = {f, f, f};
    return true;
  }
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
  for (auto& e : j)
    if (!e.is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.0f};
  return true;
}

bool ReadGradient(const nlohmann::json& j, ColorGradient& out, std::string& error) {
  // [[t, colour], ...] or a single colour.
  out.keys.clear();
  Color c;
  // A list whose first element is itself a list is read as keys, even if ReadColor would accept
  // it.
  if (ReadColor(j, c) && !(j.is_array() && !j.empty() && j[0].is_array())) {
    out.keys.push_back({0.0f, c});
    return true;
  }
  if (!j.is_array()) {
    error = "gradient must be a colour or a list of [time, colour]";
    return false;
  }
  for (auto& k : j) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !ReadColor(k[1], c)) {
      error = "gradient key must be [time, colour]";
      return false;
    }
    out.keys.push_back({k[0].get<float>(), c});
  }
  // The stable sort keeps keys of equal time in their listed order, which decides the direction of
  // a step.
  std::stable_sort(out.keys.begin(), out.keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return true;
}

bool ReadCurve(const nlohmann::json& j, FloatCurve& out, std::string& error) {
  out.keys.clear();
  if (!j.is_array()) {
    error = "curve must be a list of [time, value]";
    return false;
  }
  for (auto& k : j) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
      error = "curve key must be [time, value]";
      return false;
    }
    out.keys.push_back({k[0].get<float>(), k[1].get<float>()});
  }
  std::stable_sort(out.keys.begin(), out.keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return true;
}

// The pair is kept in its given order; min is not checked against max.
bool ReadRange(const nlohmann::json& j, float& min, float& max) {
  if (j.is_number()) {
    min = max = j.get<float>();
    return true;
  }
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    min = j[0].get<float>();
    max = j[1].get<float>();
    return true;
  }
  return false;
}

}  // namespace anim_detail
}  // namespace tt
