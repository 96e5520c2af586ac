#include "Frame/assets/AddressAssetPath.h"

namespace Utils::Address {

std::string AddressAssetPath::Format(std::string_view pattern, std::string_view name) {
  std::string out;
  out.reserve(pattern.size() + name.size());
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 3, "{0}") == 0) {
      out += name;
      i += 3;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

}  // namespace Utils::Address
