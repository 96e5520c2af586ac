#pragma once
// Boxed argument arrays: what state switches, view opens and messages carry,
// read by position.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tt {

using Box = std::variant<bool, int32_t, int64_t, float, double, std::string>;
using Objects = std::vector<Box>;

// Positional readers: a missing index or another type gives the fallback, so a
// malformed call is visible in behaviour but never crashes.
int32_t BoxInt(const Objects& objs, size_t i, int32_t fallback = 0);
int64_t BoxLong(const Objects& objs, size_t i, int64_t fallback = 0);
float BoxFloat(const Objects& objs, size_t i, float fallback = 0);
bool BoxBool(const Objects& objs, size_t i, bool fallback = false);
std::string BoxString(const Objects& objs, size_t i, const std::string& fallback = {});
std::string BoxToString(const Box& b);

}  // namespace tt
