// A level context with an empty slot: the built game has none (the boot test), and
// a module that reaches an empty one stops a debug build at once.
#include <gtest/gtest.h>

#include "game/context/tests/StandInContext.h"

namespace game::test {
namespace {

#ifndef NDEBUG
TEST(LevelContextDeathTest, ReachingAnEmptySlotStopsADebugBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StandInContext stand;
  LevelContext context;
  stand.FillRest(context);
  EXPECT_DEATH(context.Balls(), "balls");
}
#endif

}  // namespace
}  // namespace game::test
