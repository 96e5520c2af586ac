#pragma once
// Form encoding (application/x-www-form-urlencoded): letters, digits and "*-._"
// stay, a space becomes "+", every other byte "%XX" (upper-case hex).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tt {

inline constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

std::string FormEscape(std::string_view text);
// "+" becomes a space and "%XX" its byte; a "%" without two hex digits stays as it is.
std::string FormUnescape(std::string_view text);
// "name=value&name=value", each part escaped.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace tt
