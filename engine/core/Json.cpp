/*
 * Parses JSON under a nesting limit and reads colours from parsed values; bad input is reported
 * through the result, not by an exception.
 */
#include "engine/core/Json.h"

#include <cctype>
#include <cmath>

namespace tt {

Json ParseJsonNested(std::string_view text, int maxDepth, std::string& error) {
  int depth = 0;
  bool inString = false;
  // A flat scan without recursion, run before the parser. With maxDepth 2, "[[[" is turned down at
  // the third bracket; brackets inside strings don't count.
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inString) {
      // Steps over the escaped character, so \" does not end the string.
      if (ch == '\\') ++i;
      else if (ch == '"') inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '{' || ch == '[') {
      if (++depth > maxDepth) {
        error = "nested deeper than " + std::to_string(maxDepth);
        return Json::value_t::discarded;
      }
    } else if (ch == '}' || ch == ']') {
      --depth;
    }
  }
  // The last argument turns exceptions off: malformed text gives a discarded value.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) error = "malformed JSON";
  return doc;
}

bool ReadColor(const Json& j, Color& out) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) return false;
    // Checked first because stoul would accept a sign or white space and throw when it finds no
    // digits.
    for (char ch : s)
      if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    uint32_t v = static_cast<uint32_t>(std::stoul(s, nullptr, 16));
    // With eight digits alpha is the low byte: "FF000080" gives colour 0xFF0000 and alpha 128/255,
    // about 0.5.
    out = s.size() == 6 ? Color::FromHex(v) : Color::FromHex(v >> 8, static_cast<float>(v & 0xFF) / 255.0f);
    return true;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
  float c[4] = {1, 1, 1, 1};
  constexpr double kMax = 1e6;  // far beyond any HDR colour, well inside float
  for (size_t i = 0; i < j.size(); ++i) {
    // The negated comparison also refuses NaN, for which `<=` is false.
    if (!j[i].is_number() || !(std::abs(j[i].get<double>()) <= kMax)) return false;
    c[i] = static_cast<float>(j[i].get<double>());
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace tt
