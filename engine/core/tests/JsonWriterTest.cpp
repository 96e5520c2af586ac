/*
 * Holds the hand-written JSON output to the JSON library's own: strings, numbers and nested values
 * written by the append functions and JsonWriter must match the library's compact dump byte for
 * byte. Fixed tables cover the known edge cases, and random input from fixed seeds covers
 * combinations, so a failure repeats on the next run. The check for canonical flat objects is
 * tested the same way, by parsing and dumping what it accepts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/core/Json.h"
#include "engine/core/JsonWriter.h"
#include "testkit/TestKit.h"

using namespace tt;

namespace {
// An indent of -1 gives the compact form. The replace handler puts U+FFFD in place of invalid
// UTF-8, where the default one would throw.
std::string Dump(const OrderedJson& j) { return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace); }

std::string Written(std::string_view s) {
  std::string out;
  AppendJsonString(out, s);
  return out;
}

// Strings that test every branch of the escaping: quotes, controls, non-ASCII and
// each way UTF-8 can be broken (bad lead, bad or missing continuation, overlong,
// surrogate, beyond U+10FFFF, cut off at the end).
const std::vector<std::string>& AwkwardStrings() {
  // The entry with an embedded zero passes its length, 7, since a plain literal would end at the
  // zero.
  static const std::vector<std::string> strings = {
      "",
      "plain",
      "say \"hi\"",
      "back\\slash",
      "slash/",
      std::string("nul\0mid", 7),
      "\b\t\n\f\r",
      "\x01\x1f\x7f",
      "ÉCLAIR ключ 数据 🎈",
      "\xEF\xBF\xBD",
      "\xff",
      "\x80",
      "a\xc3",
      "\xc3(",
      "\xe2\x82",
      "\xe2\x82(",
      "\xe0\x80\xaf",
      "\xed\xa0\x80",
      "\xf4\x90\x80\x80",
      "\xf0\x9f\x8e",
      "\xf0\x9f\x8e\x88\xf0",
      "\xc0\xaf",
      "\xf5\x80",
      "x\x1f\xc3\xa9\"",
  };
  return strings;
}
}  // namespace

TEST(JsonWriter, StringsAreEscapedAsTheLibraryDumpsThem) {
  for (const std::string& s : AwkwardStrings())
    EXPECT_EQ(Written(s), Dump(OrderedJson(s))) << testing::PrintToString(s);

  // Random bytes weighted towards the ones that start, continue or break UTF-8.
  std::mt19937 rng(2024);
  // Several of these sit on the limits for a second byte: 0xa0 is the lowest allowed after 0xe0,
  // 0x9f the highest after 0xed and 0x8f the highest after 0xf4.
  const unsigned char pool[] = {'a',  '"',  '\\', 0x00, 0x1f, 0x7f, 0x80, 0x8f, 0x9f, 0xa0, 0xbf, 0xc0,
                                0xc2, 0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xff};
  for (int round = 0; round < 4000; ++round) {
    // Lengths run from 0 to 11, so sequences cut off at the end come up as well as the empty
    // string.
    std::string s(rng() % 12, ' ');
    for (char& c : s) c = static_cast<char>(pool[rng() % sizeof pool]);
    ASSERT_EQ(Written(s), Dump(OrderedJson(s))) << testing::PrintToString(s);
  }
}

TEST(JsonWriter, NumbersAreWrittenAsTheLibraryDumpsThem) {
  for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{42}, int64_t{INT32_MIN}, std::numeric_limits<int64_t>::max(),
                    std::numeric_limits<int64_t>::min()}) {
    std::string out;
    AppendJsonNumber(out, v);
    EXPECT_EQ(out, Dump(OrderedJson(v)));
  }
  const double inf = std::numeric_limits<double>::infinity();
  // Includes negative zero, the smallest subnormal and values where the notation may switch to an
  // exponent. JSON has no form for infinity or NaN, which the library dumps as null.
  for (double v :
       {0.0, -0.0, 1.0, 0.1, 0.25, 1.234, 12.345, 1e-7, 123456789.123, 1e16, 1e300, 5e-324, inf, -inf, std::nan("")}) {
    std::string out;
    AppendJsonNumber(out, v);
    EXPECT_EQ(out, Dump(OrderedJson(v))) << v;
  }
  // The game clock's thousandths over a long run.
  for (int ms = 0; ms < 3'000'000; ms += 997) {
    const double v = std::round(ms / 1000.0 * 1000.0) / 1000.0;
    std::string out;
    AppendJsonNumber(out, v);
    ASSERT_EQ(out, Dump(OrderedJson(v))) << v;
  }
}

TEST(JsonWriter, NestedValuesMatchTheLibraryAndAWarmBufferAllocatesNothing) {
  // OrderedJson keeps insertion order, so the writer below must emit its keys in this same order.
  OrderedJson j;
  j["seq"] = 7;
  j["game_s"] = 1.5;
  j["list"] = OrderedJson::array({"a\x1f", OrderedJson::object({{"k", 1}}), OrderedJson::array()});
  j["empty"] = OrderedJson::object();
  j["raw"] = OrderedJson::parse(R"({"x":true})");

  std::string out;
  auto write = [&] {
    // Clearing keeps the string's capacity, which is what lets the second run go without an
    // allocation.
    out.clear();
    JsonWriter w(out);
    w.BeginObject().Field("seq", int64_t{7}).Field("game_s", 1.5).Key("list").BeginArray().String("a\x1f");
    w.BeginObject().Field("k", 1).EndObject().BeginArray().EndArray().EndArray();
    w.Key("empty").BeginObject().EndObject().Key("raw").Raw(R"({"x":true})").EndObject();
  };
  write();
  EXPECT_EQ(out, Dump(j));
  // Counting starts after the first write has grown the buffer.
  test::AllocationCounter allocs;
  write();
  EXPECT_EQ(allocs.count(), 0);
}

TEST(JsonWriter, CanonicalObjectsAreThoseThatSurviveAParseAndDump) {
  // The check may refuse text that would survive, such as floats or nested values, but must never
  // accept text that a parse and dump would change.
  struct Case {
    std::string text;
    bool canonical;
  };
  const Case cases[] = {
      {R"({})", true},
      {R"({"a":"x","b":12,"c":-3,"d":true,"e":false,"f":null,"g":0})", true},
      {"{\"s\":\"q\\\" b\\\\ \\n\\u001f \xc3\xa9 \x7f\"}", true},
      {R"({"a":1,"a":2})", false},  // the second value wins on parsing
      {R"({ "a":1})", false},       // white space
      {R"({"a":1.5})", false},      // floats are left to the library
      {R"({"a":-0})", false},       // dumps as 0
      {R"({"a":01})", false},       // not JSON
      {R"({"a":1234567890123456789})", false},
      {R"({"a":"\/"})", false},      // dumps as "/"
      {R"({"a":"\u0041"})", false},  // dumps as "A"
      {R"({"a":"\u000a"})", false},  // dumps as "\n"
      {R"({"a":"\u001F"})", false},  // upper-case hex
      {"{\"a\":\"\xff\"}", false},   // invalid UTF-8
      {"{\"a\":\"\t\"}", false},     // raw control character
      {R"({"a":{"b":1}})", false},   // nested
      {R"({"a":[1]})", false},
      {R"({"a":1}x)", false},
      {R"({"a":1)", false},
      {R"({"a":"1)", false},
      {R"([1])", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCanonicalFlatJsonObject(c.text), c.canonical) << c.text;
    // Only accepted texts are held to the round trip; a refusal makes no claim about the text.
    if (c.canonical) {
      EXPECT_EQ(Dump(OrderedJson::parse(c.text)), c.text);
    }
  }
  // Whatever the check lets through comes back unchanged.
  std::mt19937 rng(7);
  const std::string pieces[] = {"{", "}",    "\"",  ":",       ",",       "a",        "1",    "-",
                                "0", "true", "\\n", "\\u001f", "\\u00e9", "\xc3\xa9", "\xff", " "};
  for (int round = 0; round < 20000; ++round) {
    std::string text = "{\"";
    // Up to nine pieces follow an opened key, and about half of the texts get a closing brace, so
    // some come out well formed.
    for (int n = rng() % 10; n > 0; --n) text += pieces[rng() % std::size(pieces)];
    if (rng() % 2) text += "}";
    if (!IsCanonicalFlatJsonObject(text)) continue;
    // With exceptions off, a parse failure gives a discarded value that the next assertion can
    // report along with its text.
    const OrderedJson parsed = OrderedJson::parse(text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << text;
    ASSERT_EQ(Dump(parsed), text);
  }
}
