/*
 * Appends JSON text to a caller's string and checks whether existing text already has the dumped
 * form. The append functions do the escaping and number formatting; JsonWriter adds only the
 * punctuation, keeping one "nothing written yet" flag for each open container and one for a
 * pending key. Writer and checker share the UTF-8 and short-escape helpers, so a change to either
 * helper alters both what is written and what is accepted. Calls must pair up: each Begin with its
 * End, each Key with one value.
 */
#include "engine/core/JsonWriter.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Assert.h"

namespace tt {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The bytes of the well-formed UTF-8 sequence that starts at `s[i]` (a byte of
// 0x80 or more): its length when it is whole, else 0 and in `bad` how many bytes
// it spoils (the lead alone, or the lead and the continuations before the byte
// that does not fit; that byte starts the next sequence).
size_t Utf8Sequence(std::string_view s, size_t i, size_t& bad) {
  // The well-formed leads: their byte range, the sequence's length and the range
  // of the byte after the lead (the others are 0x80..0xBF).
  struct Lead {
    unsigned char first, last;
    size_t len;
    unsigned char lo, hi;
  };
  // The narrowed ranges for the second byte keep out forms that are well shaped but not allowed:
  // 0xE0 and 0xF0 start higher to bar overlong encodings, 0xED stops at 0x9F to bar surrogates,
  // and 0xF4 stops at 0x8F to stay within U+10FFFF.
  static constexpr Lead kLeads[] = {{0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
                                    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
                                    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
                                    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};
  const auto b = static_cast<unsigned char>(s[i]);
  const Lead* lead = nullptr;
  for (const Lead& l : kLeads)
    if (b >= l.first && b <= l.last) lead = &l;
  // A stray continuation byte, or a byte such as 0xC0 or 0xFF that starts no sequence, spoils only
  // itself.
  if (!lead) {
    bad = 1;
    return 0;
  }
  for (size_t j = 1; j < lead->len; ++j) {
    if (i + j >= s.size()) {
      // The text ends inside the sequence, so all the bytes left count as one bad run.
      bad = s.size() - i;
      return 0;
    }
    const auto c = static_cast<unsigned char>(s[i + j]);
    if (c < (j == 1 ? lead->lo : 0x80) || c > (j == 1 ? lead->hi : 0xBF)) {
      // For E2 82 41 the third byte fails at j = 2: two bytes are spoiled and the 0x41 is read
      // again as "A".
      bad = j;
      return 0;
    }
  }
  return lead->len;
}

// Gives the letter that follows the backslash, or 0 when there is none; callers use that 0 as
// false.
char ShortEscape(unsigned char c) {
  switch (c) {
    case 0x08: return 'b';
    case 0x09: return 't';
    case 0x0A: return 'n';
    case 0x0C: return 'f';
    case 0x0D: return 'r';
    case 0x22: return '"';
    case 0x5C: return '\\';
    default: return 0;
  }
}

constexpr char kHex[] = "0123456789abcdef";

// ---- the canonical check ----

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
// Expects a character that passed IsLowerHex: 'b' gives 11.
int HexValue(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// A string literal at `s[i]` exactly as the dumper writes one; `i` moves past it.
bool CanonicalString(std::string_view s, size_t& i) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"') {
      ++i;
      return true;
    }
    // The dumper escapes control characters, so a raw one is not canonical.
    if (c < 0x20) return false;
    if (c == '\\') {
      if (i + 1 >= s.size()) return false;
      const char e = s[i + 1];
      if (e == '"' || e == '\\' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
        i += 2;
        continue;
      }
      // \u00XX only for the control characters without a short escape.
      if (e != 'u' || i + 5 >= s.size() || s[i + 2] != '0' || s[i + 3] != '0' || (s[i + 4] != '0' && s[i + 4] != '1') ||
          !IsLowerHex(s[i + 5]))
        return false;
      const auto code = static_cast<unsigned char>((s[i + 4] - '0') * 16 + HexValue(s[i + 5]));
      if (ShortEscape(code)) return false;
      i += 6;
      continue;
    }
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t bad = 0;
    const size_t len = Utf8Sequence(s, i, bad);
    if (len == 0) return false;
    i += len;
  }
  return false;
}

// Moves `i` past one value. Words are matched by prefix only, so "truex" passes here and is
// refused by the caller, which expects a comma or a closing brace next.
bool CanonicalScalar(std::string_view s, size_t& i) {
  if (i >= s.size()) return false;
  if (s[i] == '"') return CanonicalString(s, i);
  for (std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")})
    if (s.substr(i, word.size()) == word) {
      i += word.size();
      return true;
    }
  const size_t start = i;
  if (s[i] == '-') ++i;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  const size_t count = i - digits;
  // Eighteen digits always fit in int64_t. Longer integers are answered with false even if they
  // would dump unchanged.
  if (count == 0 || count > 18) return false;
  if (s[digits] == '0' && (count > 1 || digits != start)) return false;  // leading zero, or -0
  // The character after the digits must end the value, which refuses "1.5" and "1e3".
  return i < s.size() && (s[i] == ',' || s[i] == '}');
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (const char e = ShortEscape(c)) {
        out += '\\';
        out += e;
      } else if (c <= 0x1F) {
        const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(code, sizeof code);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    size_t bad = 0;
    if (const size_t len = Utf8Sequence(s, i, bad)) {
      out.append(s.data() + i, len);
      i += len;
    } else {
      // One replacement for the whole bad run, not one for each byte; `bad` is at least 1, so the
      // loop moves on.
      out += kReplacement;
      i += bad;
    }
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, int64_t v) {
  // The longest int64_t takes 20 characters, sign included, so the conversion cannot run out of
  // room.
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, static_cast<size_t>(end - buf));
}

void AppendJsonNumber(std::string& out, double v) {
  // JSON has no form for NaN or infinity.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The library's own conversion, so the digits match its dumps.
  char buf[64];
  const char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<size_t>(end - buf));
}

bool IsCanonicalFlatJsonObject(std::string_view s) {
  // A fixed array keeps the check free of allocation; an object with more keys than this gets
  // false.
  constexpr size_t kMaxKeys = 32;
  std::string_view keys[kMaxKeys];
  size_t count = 0;
  size_t i = 0;
  if (s.empty() || s[i++] != '{') return false;
  if (i < s.size() && s[i] == '}') return i + 1 == s.size();
  while (true) {
    const size_t keyStart = i;
    if (!CanonicalString(s, i) || count == kMaxKeys) return false;
    const std::string_view key = s.substr(keyStart, i - keyStart);
    // Comparing the quoted bytes is enough: both keys passed CanonicalString, which accepts one
    // spelling for each text.
    for (size_t k = 0; k < count; ++k)
      if (keys[k] == key) return false;
    keys[count++] = key;
    if (i >= s.size() || s[i++] != ':' || !CanonicalScalar(s, i) || i >= s.size()) return false;
    // The closing brace must be the last byte, so trailing text or a newline makes the answer
    // false.
    if (s[i] == '}') return i + 1 == s.size();
    if (s[i++] != ',') return false;
  }
}

// ---------------------------------------------------------------- JsonWriter

void JsonWriter::BeforeValue() {
  // Key already wrote the comma and the colon, so its value adds nothing and uses up the flag.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (depth_ == 0) return;
  // The innermost container's flag: in [1,2] the 1 finds it true and clears it, and the 2 finds it
  // false and writes the comma.
  bool& first = first_[depth_ - 1];
  if (!first) out_ += ',';
  first = false;
}

JsonWriter& JsonWriter::Open(char c) {
  // Runs before the depth grows, so the separator belongs to the parent and the parent's flag is
  // cleared.
  BeforeValue();
  out_ += c;
  TT_ASSERT_MSG(depth_ < kMaxDepth, "JSON nested deeper than the writer keeps");
  if (depth_ < kMaxDepth) first_[depth_++] = true;
  return *this;
}

JsonWriter& JsonWriter::Close(char c) {
  out_ += c;
  // Back at the parent, whose flag was cleared when this container opened, so the next sibling
  // gets its comma.
  if (depth_ > 0) --depth_;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  // A key takes the comma between members, as an array element does.
  BeforeValue();
  AppendJsonString(out_, key);
  out_ += ':';
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view s) {
  BeforeValue();
  AppendJsonString(out_, s);
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t v) {
  BeforeValue();
  AppendJsonNumber(out_, v);
  return *this;
}

JsonWriter& JsonWriter::Double(double v) {
  BeforeValue();
  AppendJsonNumber(out_, v);
  return *this;
}

JsonWriter& JsonWriter::Raw(std::string_view json) {
  // Only the separator is handled; `json` must be one complete value or the output is broken.
  BeforeValue();
  out_ += json;
  return *this;
}

}  // namespace tt
