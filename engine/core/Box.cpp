/*
 * Reads single arguments out of a boxed array by position. The numeric readers share one visitor
 * that converts whatever number or bool is held, the bool reader takes only a real bool, and the
 * string reader formats any other type. An index past the end gives the caller's fallback.
 */
#include "engine/core/Box.h"

#include <sstream>

namespace tt {

// False for a string, with `out` left alone: digits inside text are not parsed. A float 2.9 read
// as int32_t gives 2, and true gives 1.
template <class T>
static bool Numeric(const Box& b, T& out) {
  return std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return false;
        } else {
          out = static_cast<T>(v);
          return true;
        }
      },
      b);
}

int32_t BoxInt(const Objects& objs, size_t i, int32_t fallback) {
  int32_t v = fallback;
  if (i < objs.size() && !Numeric(objs[i], v)) v = fallback;
  return v;
}
int64_t BoxLong(const Objects& objs, size_t i, int64_t fallback) {
  int64_t v = fallback;
  if (i < objs.size() && !Numeric(objs[i], v)) v = fallback;
  return v;
}
float BoxFloat(const Objects& objs, size_t i, float fallback) {
  float v = fallback;
  if (i < objs.size() && !Numeric(objs[i], v)) v = fallback;
  return v;
}
bool BoxBool(const Objects& objs, size_t i, bool fallback) {
  if (i >= objs.size()) return fallback;
  // Stricter than the numeric readers: an int32_t 1 gives the fallback, not true.
  if (auto p = std::get_if<bool>(&objs[i])) return *p;
  return fallback;
}
std::string BoxString(const Objects& objs, size_t i, const std::string& fallback) {
  if (i >= objs.size()) return fallback;
  if (auto p = std::get_if<std::string>(&objs[i])) return *p;
  return BoxToString(objs[i]);
}

std::string BoxToString(const Box& b) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<V, bool>) {
          // Needs its own branch, as the stream below would print 1 or 0.
          return v ? "True" : "False";
        } else {
          std::ostringstream os;
          os << v;
          return os.str();
        }
      },
      b);
}

}  // namespace tt
