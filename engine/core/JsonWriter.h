#pragma once
// Compact JSON appended to a caller's buffer, for text written on hot paths (the
// analytics lines, small caches) where building a Json value would allocate. The
// text is the same, byte for byte, as OrderedJson::dump() with the replace error
// handler: the same escapes, invalid UTF-8 as U+FFFD, the same number forms. With
// a buffer that has room, nothing is allocated.
#include <cstdint>
#include <string>
#include <string_view>

namespace tt {

// `s` as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view s);
void AppendJsonNumber(std::string& out, int64_t v);
// Shortest round-trip form ("1.0", "0.25", "1e+16"); "null" when not finite.
void AppendJsonNumber(std::string& out, double v);

// True when `text` is an object that parsing and dumping again would give back
// unchanged: no white space, unique keys, strings written the way they are dumped,
// values that are strings, integers of up to 18 digits, true, false or null. A
// cheap check that lets text already in that form be copied as it stands.
bool IsCanonicalFlatJsonObject(std::string_view text);

// Writes objects and arrays, nested up to 16 deep, into `out` (appended; clear
// it first to reuse it).
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  // The next value belongs to `key` (inside an object).
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view s);
  JsonWriter& Int(int64_t v);
  JsonWriter& Double(double v);
  // `json` is already JSON text: written as it stands.
  JsonWriter& Raw(std::string_view json);

  // key and value in one call
  JsonWriter& Field(std::string_view key, std::string_view s) { return Key(key).String(s); }
  JsonWriter& Field(std::string_view key, const char* s) { return Key(key).String(s); }
  JsonWriter& Field(std::string_view key, const std::string& s) { return Key(key).String(s); }
  JsonWriter& Field(std::string_view key, int64_t v) { return Key(key).Int(v); }
  JsonWriter& Field(std::string_view key, int32_t v) { return Key(key).Int(v); }
  JsonWriter& Field(std::string_view key, double v) { return Key(key).Double(v); }

 private:
  static constexpr int kMaxDepth = 16;
  JsonWriter& Open(char c);
  JsonWriter& Close(char c);
  // The separator before a value (none right after a key).
  void BeforeValue();

  std::string& out_;
  int depth_ = 0;
  bool first_[kMaxDepth] = {};
  bool afterKey_ = false;
};

}  // namespace tt
