/*
 * Builds asset keys by filling a name into a pattern, and keeps one finished string for each pair
 * of pattern and name asked for through Key.
 */
#include "Frame/assets/AddressAssetPath.h"

#include <charconv>
#include <map>
#include <utility>

namespace Utils::Address {

std::string AddressAssetPath::Format(std::string_view pattern, std::string_view name) {
  std::string out;
  out.reserve(pattern.size() + name.size());
  for (size_t i = 0; i < pattern.size();) {
    // Near the end compare sees fewer than three characters and simply differs. The name is not
    // scanned again, so a "{0}" inside it stays.
    if (pattern.compare(i, 3, "{0}") == 0) {
      out += name;
      i += 3;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

namespace {
// Ordered by (pattern, name); found by views of them without building a key.
struct ByViews {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return std::pair<std::string_view, std::string_view>(a.first, a.second) <
           std::pair<std::string_view, std::string_view>(b.first, b.second);
  }
};
}  // namespace

const std::string& AddressAssetPath::Key(std::string_view pattern, std::string_view name) {
  static std::map<std::pair<std::string, std::string>, std::string, ByViews> keys;
  auto it = keys.find(std::pair<std::string_view, std::string_view>(pattern, name));
  // Owning strings are made on a miss only. Map nodes do not move, so references returned earlier
  // stay valid.
  if (it == keys.end()) it = keys.emplace(std::pair(std::string(pattern), std::string(name)), Format(pattern, name)).first;
  return it->second;
}

const std::string& AddressAssetPath::Key(std::string_view pattern, long long number) {
  // The longest 64-bit value, sign included, takes 20 characters.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return Key(pattern, std::string_view(digits, static_cast<size_t>(end - digits)));
}

}  // namespace Utils::Address
