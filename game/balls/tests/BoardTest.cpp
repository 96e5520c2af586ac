// Headless board: walls and floor, scripted drops through the HUD's calls, the
// engine's physics steps driving the pair search. And the warm paths allocate
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "game/balls/tests/BallFixture.h"

namespace game::test {
namespace {

class BoardTest : public BallFixture {
 protected:
  struct Outcome {
    std::string board;  // values on the board, by box
    int32_t score = 0;
    std::vector<int32_t> banners;
    bool operator==(const Outcome&) const = default;
  };

  // Drops the scripted values at the given offsets, `gapMs` apart, then lets the
  // board settle.
  Outcome Play(std::vector<int32_t> values, std::vector<float> offsets, double gapMs) {
    level->ReadyBallVlues.assign(values.begin(), values.end());
    level->ReadyBallVlues.push_back(2);  // the slot is refilled after the last drop
    level->ReadyBallVlues.push_back(2);
    DriveBoard();
    logic->StartDeal();
    for (float x : offsets) {
      RunFor(gapMs);
      logic->UpdateCurrentBallPos(x);
      logic->UndoBall();
    }
    RunFor(4000);
    Outcome o;
    for (const auto& box : logic->Boxes())
      if (!box.GetAllActiveBall().empty())
        o.board += std::to_string(box.Value()) + "x" + std::to_string(box.GetAllActiveBall().size()) + " ";
    o.score = level->m_Score;
    o.banners = banners;
    return o;
  }
};

TEST_F(BoardTest, DropsOfTwosAndFoursMergeUpTheChain) {
  BuildWalls();
  tt::Random::InitState(7);
  // 2 + 2 -> 4, + 4 -> 8, then a lone 2 on the side.
  Outcome o = Play({2, 2, 4, 2}, {0, 0, 0, 3}, 1500);
  EXPECT_EQ(o.board, "2x1 8x1 ");
  EXPECT_GT(o.score, 0);
  EXPECT_TRUE(logic->CheckStability());
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, tt::LogLevel::Error) << line.text;
}

TEST_F(BoardTest, QuickMergesFormAComboWithItsBanner) {
  BuildWalls();
  tt::Random::InitState(7);
  // A 4 first, then two 2s onto it: 2+2 -> 4 lands on the 4 -> 8 within the window.
  Outcome o = Play({4, 2, 2}, {0, 0, 0}, 600);
  EXPECT_EQ(o.board, "8x1 ");
  EXPECT_EQ(o.banners, std::vector<int32_t>{15001});
}

TEST_F(BoardTest, SameSeedSameGame) {
  BuildWalls();
  tt::Random::InitState(42);
  const std::vector<int32_t> values = {2, 4, 2, 2, 4, 8, 2, 4, 4, 2, 2, 8};
  const std::vector<float> offsets = {-2, 1, 0.5f, -1, 2.5f, 0, -3, 1.5f, 0, -0.5f, 2, -2};
  Outcome first = Play(values, offsets, 700);
  // A fresh process for the second game, as a second run of the program would have.
  BallFixture::TearDown();
  BallFixture::SetUp();
  BuildWalls();
  tt::Random::InitState(42);
  Outcome second = Play(values, offsets, 700);
  EXPECT_EQ(first, second) << first.board << " / " << second.board;
}

TEST_F(BoardTest, PairSearchAndTicksAllocateNothingOnceWarm) {
  BuildWalls();
  // Balls of many values resting apart: pair search, chain queries and ticks run
  // without merging.
  int k = 0;
  for (int32_t v = 2; v <= 2048; v *= 2, ++k) Spawn(v, {-3.3f + 2.2f * float(k % 4), -5.0f + 2.4f * float(k / 4), 0});
  auto a = Spawn(16, {-3, 3.5f, 0});
  auto b = Spawn(16, {3, 3.5f, 0});
  DriveBoard();
  RunFor(2000);
  logic->OnPhysicsStep();
  Tick(25, 3);
  tt::test::AllocationCounter counter;
  for (int i = 0; i < 50; ++i) {
    logic->OnPhysicsStep();
    Tick(25);
  }
  // A pair start with its chain-value queries allocates nothing either.
  a->SetMeshPosition({0, 3.5f, 0});
  b->SetMeshPosition({1.2f, 3.5f, 0});
  logic->OnPhysicsStep();
  EXPECT_EQ(counter.count(), 0);
  EXPECT_EQ(a->State(), BallState::Compounding);
}

}  // namespace
}  // namespace game::test
