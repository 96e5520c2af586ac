/*
 * Exercises the engine's core helpers through their public calls: rounding and saturating
 * arithmetic, rotations and matrices, seeded random ranges, boxed arguments, settings, singletons,
 * logging and assertions. Random state, settings, the logger and singletons belong to the whole
 * process, so a test that uses them has to start from a known state and leave nothing behind that
 * would change the next one. The settings tests therefore clear before and after, and the log
 * tests switch the console back on at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Box.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "testkit/TestKit.h"

using namespace tt;

TEST(Math, RoundToEvenTable) {
  // An exact half goes to the even neighbour, so 1.5 and 2.5 both give 2. The result for -0.5 may
  // be a negative zero, which still compares equal to 0.
  struct Case { double in; double out; };
  for (auto c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0}, Case{-1.5, -2}, Case{359.5, 360}, Case{358.5, 358}})
    EXPECT_EQ(Mathf::RoundToEven(c.in), c.out) << c.in;
  // 1.125 and 1.375 are exact in binary, so they are true ties at two decimals: 112.5 hundredths
  // goes down to 112 and 137.5 goes up to 138.
  EXPECT_FLOAT_EQ(Mathf::RoundToEven(1.125f, 2), 1.12f);
  EXPECT_FLOAT_EQ(Mathf::RoundToEven(1.375f, 2), 1.38f);  // exact halves only: 1.135f is below the half
}

TEST(Math, SaturatingAddAndMulNeverWrap) {
  EXPECT_EQ(Mathf::SaturatingAdd(INT32_MAX, 1), INT32_MAX);
  EXPECT_EQ(Mathf::SaturatingAdd(INT32_MIN, -1), INT32_MIN);
  // The 64-bit overload clamps at its own limit, not at the 32-bit one.
  EXPECT_EQ(Mathf::SaturatingAdd(int64_t{INT64_MAX}, int64_t{5}), INT64_MAX);
  EXPECT_EQ(Mathf::SaturatingAdd(40, 2), 42);
  // The true product is 4,900,000,000, beyond the 32-bit maximum of 2,147,483,647, so the result
  // sticks at the limit on the side of its sign.
  EXPECT_EQ(Mathf::SaturatingMul(70000, 70000), INT32_MAX);
  EXPECT_EQ(Mathf::SaturatingMul(-70000, 70000), INT32_MIN);
  // Negating the minimum gives 2,147,483,648, one more than the maximum, so this pair overflows
  // although one factor is only -1.
  EXPECT_EQ(Mathf::SaturatingMul(INT32_MIN, -1), INT32_MAX);
  EXPECT_EQ(Mathf::SaturatingMul(-6, 7), -42);
}

TEST(Math, EulerRoundTripAndRotation) {
  // A quarter turn about z carries right (1, 0, 0) onto up (0, 1, 0), which fixes the direction of
  // positive angles.
  Quaternion q = Quaternion::Euler(0, 0, 90);
  Vector3 r = q * Vector3::right();
  EXPECT_NEAR(r.x, 0, 1e-5);
  EXPECT_NEAR(r.y, 1, 1e-5);
  Vector3 e = Quaternion::Euler(30, 45, 60).EulerAngles();
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 60, 1e-3);
}

TEST(Math, LookRotationDegenerateInputsStayFinite) {
  // Up and down are parallel to the up hint, so a cross product with it vanishes; the other two
  // have no usable length. Each must still give a unit quaternion, not NaN.
  for (Vector3 f : {Vector3::up(), Vector3::down(), Vector3::zero(), Vector3{0, 1e-9f, 0}}) {
    Quaternion q = Quaternion::LookRotation(f, Vector3::up());
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4);
  }
  // A finite result is not enough: looking straight up must still turn forward onto up.
  Vector3 f = Quaternion::LookRotation(Vector3::up()) * Vector3::forward();
  EXPECT_NEAR(f.y, 1, 1e-4);
  EXPECT_EQ(Vector3::zero().Normalized(), Vector3::zero());
}

TEST(Math, PerspectiveProjectsCentreAndInverse) {
  // The field of view is the full vertical angle, 42 degrees, so half of it, 21, reaches the top
  // edge, which projects to y = 1.
  Matrix4 p = Matrix4::Perspective(42, 1080.0f / 1920.0f, 0.3f, 1000);
  Vector3 c = p.MultiplyPoint({0, 0, 30});
  EXPECT_NEAR(c.x, 0, 1e-6);
  EXPECT_NEAR(c.y, 0, 1e-6);
  // The top of the view at distance d is at d * tan(21 deg).
  Vector3 top = p.MultiplyPoint({0, 30 * std::tan(21 * Mathf::Deg2Rad), 30});
  EXPECT_NEAR(top.y, 1, 1e-4);
  Matrix4 m = Matrix4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
  // The inverse has to undo translation, rotation and scale together to bring the point back.
  Vector3 back = m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({4, 5, 6}));
  EXPECT_NEAR(back.x, 4, 1e-4);
  EXPECT_NEAR(back.z, 6, 1e-4);
}

TEST(RandomTest, RangesFollowTheEngineRules) {
  Random::InitState(7);
  // An empty or reversed range returns its first argument.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 3), 5);
  bool sawLow = false, sawHigh = false;
  // The integer range leaves out its upper bound while the float range may return it. With 2000
  // draws from three values, missing 0 or 2 is practically impossible.
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    sawLow |= v == 0;
    sawHigh |= v == 2;
    float f = Random::Range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // The same seed must replay the same first draw.
  Random::InitState(99);
  int a = Random::Range(0, 1000);
  Random::InitState(99);
  EXPECT_EQ(Random::Range(0, 1000), a);
}

TEST(BoxTest, PositionalReadsFallBack) {
  Objects o{int32_t{3}, false, std::string("x"), 2.5f};
  EXPECT_EQ(BoxInt(o, 0), 3);
  // The fallback is true, so getting false proves that the stored value was read.
  EXPECT_FALSE(BoxBool(o, 1, true));
  EXPECT_EQ(BoxString(o, 2), "x");
  EXPECT_FLOAT_EQ(BoxFloat(o, 3), 2.5f);
  EXPECT_EQ(BoxInt(o, 2, -1), -1);  // a string is not an int
  EXPECT_EQ(BoxInt(o, 9, -2), -2);  // past the end
}

TEST(SettingsTest, LaterFilesOverrideAndBadTextKeepsOld) {
  Settings::Clear();
  ASSERT_TRUE(Settings::LoadText(R"({"a":"1","b":true,"n":42})"));
  // Loading merges key by key: only "a" is replaced, while "b" and "n" stand from the first text.
  ASSERT_TRUE(Settings::LoadText(R"({"a":"2"})"));
  EXPECT_EQ(Settings::GetString("a"), "2");
  EXPECT_TRUE(Settings::GetBool("b"));
  EXPECT_EQ(Settings::GetInt("n"), 42);
  std::string err;
  EXPECT_FALSE(Settings::LoadText("not json", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(Settings::GetString("a"), "2");
  EXPECT_EQ(Settings::GetInt("missing", 7), 7);
  Settings::Clear();
}

TEST(SettingsTest, DeepNestingIsRefusedBeforeAnythingWalksIt) {
  Settings::Clear();
  // 100,000 open brackets could exhaust the stack of anything that recurses into them, so the
  // refusal has to come from the depth limit.
  std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  std::string err;
  EXPECT_FALSE(Settings::LoadText(deep, &err));
  EXPECT_NE(err.find("nested deeper than 32"), std::string::npos) << err;
  EXPECT_FALSE(Settings::Get("a"));
  ASSERT_TRUE(Settings::LoadText(R"({"a":[[{"b":1}]]})"));
  // A container read as a string comes back as its compact JSON text.
  EXPECT_EQ(Settings::GetString("a"), R"([[{"b":1}]])");
  Settings::Clear();
}

TEST(SettingsTest, DeclaredKeysTakeOnlyValuesOfTheirTypeAndRange) {
  Settings::Clear();
  Settings::Declare({{"g", Settings::Kind::Number, -100, 100},
                     {"n", Settings::Kind::Int, 1, 50},
                     {"on", Settings::Kind::Bool},
                     {"url", Settings::Kind::String},
                     {"params", Settings::Kind::Object}});
  ASSERT_TRUE(Settings::LoadText(R"({"g":-20,"n":10,"on":true,"url":"http://x/","params":{"k":1}})"));
  tt::LogCapture log;
  // The load succeeds although each declared key has a bad value: those are refused one by one and
  // keep what the first load set. The undeclared key is warned about but still stored.
  ASSERT_TRUE(Settings::LoadText(
      R"({"g":1e300,"n":"12","on":1,"url":7,"params":[],"typo":3})"));
  struct Case {
    const char* key;
    const char* warning;
    const char* standing;
  } cases[] = {
      {"g", "\"g\" must be a number from -100 to 100, not 1e+300; the default stands", "-20"},
      {"n", "\"n\" must be a whole number from 1 to 50, not \"12\"", "10"},
      {"on", "\"on\" must be true or false, not 1", "true"},
      {"url", "\"url\" must be a text, not 7", "http://x/"},
      {"params", "\"params\" must be a JSON object, not []", R"({"k":1})"},
      {"typo", "unknown key \"typo\"", "3"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(log.Contains(c.warning, tt::LogLevel::Warning)) << c.warning;
    EXPECT_EQ(Settings::GetString(c.key), c.standing) << c.key;
  }
  // Five refused values and one unknown key make six, so no key is reported twice.
  EXPECT_EQ(log.Count(tt::LogLevel::Warning), 6);
  // Out of range or not a number at all: the reader's default.
  log.Clear();
  // Clearing drops the values but not the declarations, which is why 51 is still refused for "n"
  // with its range of 1 to 50.
  Settings::Clear();
  ASSERT_TRUE(Settings::LoadText(R"({"n":51,"g":"nan"})"));
  EXPECT_EQ(Settings::GetInt("n", 4), 4);
  EXPECT_EQ(Settings::GetDouble("g", 9.5), 9.5);
  Settings::Set("g", "nan");  // unchecked, but never read as NaN
  EXPECT_EQ(Settings::GetDouble("g", 9.5), 9.5);
  // An empty declaration list lifts the type checks, which would otherwise carry over into later
  // tests.
  Settings::Declare({});
  Settings::Clear();
}

namespace {
// Counts its live objects in a static, which outlasts the instance and so can show that the
// destructor ran.
struct Counted : Singleton<Counted> {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() { --alive; }
};
}  // namespace

TEST(ProcessStateTest, ResetTearsSingletonsDownAndRebuildsThem) {
  ProcessState::Reset();
  Counted& a = Counted::Instance();
  EXPECT_EQ(Counted::alive, 1);
  EXPECT_EQ(&a, &Counted::Instance());
  ProcessState::Reset();
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_FALSE(Counted::Exists());
  Counted::Instance();
  EXPECT_EQ(Counted::alive, 1);
  ProcessState::Reset();
}

TEST(LogTest, CaptureSeesLinesAndErrorsCountWhenDisabled) {
  LogCapture cap;
  Logger::SetConsole(false);
  Logger::ResetCounts();
  // Disabling the logger must not hide errors: "boom" is still counted and still reaches the
  // capture.
  Logger::SetEnabled(false);
  Logger::Error("boom");
  Logger::SetEnabled(true);
  Log::Debug("hello");
  EXPECT_EQ(Logger::ErrorCount(), 1);
  EXPECT_TRUE(cap.Contains("boom", LogLevel::Error));
  // Log::Debug lines arrive at level Info.
  EXPECT_TRUE(cap.Contains("hello", LogLevel::Info));
  Logger::SetConsole(true);
}

TEST(LogTest, TheRecentLinesKeepTheNewestOfWhatWasShown) {
  Logger::SetConsole(false);
  for (size_t i = 0; i < Logger::kRecentLines + 5; ++i) Log::Warning("line " + std::to_string(i));
  Logger::SetEnabled(false);
  // Were a line logged while disabled kept, it would be the newest one in the checks below.
  Log::Debug("hidden");
  Logger::SetEnabled(true);
  const std::vector<LogLine> recent = Logger::Recent();
  ASSERT_EQ(recent.size(), Logger::kRecentLines);
  EXPECT_EQ(recent.front().text, "line 5");
  EXPECT_EQ(recent.back().text, "line " + std::to_string(Logger::kRecentLines + 4));
  EXPECT_EQ(recent.back().level, LogLevel::Warning);
  // Once the ring is warm, keeping a line allocates nothing (a played frame logs).
  {
    test::AllocationCounter allocs;
    Log::Debug("FSM LastStep: a line of the usual length, well within a slot's room");
    EXPECT_EQ(allocs.count(), 0);
  }
  EXPECT_EQ(Logger::Recent().back().text, "FSM LastStep: a line of the usual length, well within a slot's room");
  Logger::SetConsole(true);
}

TEST(AssertTest, ABrokenInvariantStopsDebugBuildsOnly) {
#ifdef NDEBUG
  int evaluated = 0;
  // The comma expression would raise the counter if the condition ran at all, so conditions in
  // TT_ASSERT_MSG must have no side effects the program relies on.
  TT_ASSERT_MSG((++evaluated, false), "compiled away");
  EXPECT_EQ(evaluated, 0) << "release builds do not even evaluate the condition";
#else
  // This style runs the test binary afresh for the dying child instead of continuing in a forked
  // copy, which matters once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(TT_ASSERT_MSG(1 + 1 == 3, "arithmetic"), R"(assertion failed: 1 \+ 1 == 3 \(arithmetic\) at .*CoreTest\.cpp)");
#endif
}
