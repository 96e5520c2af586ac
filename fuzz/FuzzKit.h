#pragma once
// What the fuzz targets share: a quiet log, and the shipped content for targets
// that build what a level builds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

// The log stays silent (lines are still counted): a target's inputs are mostly
// faults, each of which logs.
inline void Quiet() {
  static const bool once = [] {
    tt::Logger::SetConsole(false);
    return true;
  }();
  (void)once;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at the first "\n--\n" into two texts (the second may be empty).
inline std::pair<std::string_view, std::string_view> Split(std::string_view text) {
  const size_t at = text.find("\n--\n");
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 4)};
}

}  // namespace fuzz
