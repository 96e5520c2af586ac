#pragma once
// The goal scene of the benches: a level's board (frame, panel, backdrop, camera
// and light from the shipped scenes) holding a heap of balls on a stack of
// obstacles, all from the real templates with their components linked. Merges
// are off (the pair search still runs, nothing qualifies), so the board stays as
// built: the benches measure a steady full board, not one that empties itself.
#include <cstdint>
#include <memory>
#include <string>

#include "game/balls/BallLogic.h"
#include "game/context/tests/StandInContext.h"
#include "game/entities/BoardEffects.h"
#include "game/rules/LevelLogic.h"

namespace bench {

struct BoardSetup {
  int balls = 80;
  int obstacles = 30;
  // Every ball the same value (the pair search's worst case) instead of 2, 4 and 8.
  bool oneValue = false;
};

class FullBoard {
 public:
  // Resets the process and builds the board; check error() before measuring.
  explicit FullBoard(const BoardSetup& setup = {});
  ~FullBoard();
  FullBoard(const FullBoard&) = delete;
  FullBoard& operator=(const FullBoard&) = delete;

  // Empty when every template loaded and nothing logged an error while building.
  const std::string& error() const { return error_; }
  game::BallLogic& logic() { return *logic_; }
  int balls() const { return logic_->BallCount(); }
  int obstacles() const { return obstacles_; }
  // Balls whose body is awake (a settled heap sleeps).
  int awakeBalls() const;
  // Wakes every ball: the heap simulates in full, as in the frames after a drop.
  void WakeBalls();

  // The frames a level runs the ball logic in: the pair search on each physics
  // step, the tick each frame (as the playing state drives them).
  void DriveBallLogic();
  // Engine frames of `seconds` each.
  static void Frames(int n, double seconds = kFrameSeconds);
  static constexpr double kFrameSeconds = 0.02;

 private:
  void LoadScene();
  void AddObstacles(int count);
  void AddBalls(const BoardSetup& setup);
  void Fail(const std::string& what);

  // The rest of the game is the tests' quiet stand-in (the state is Running), but
  // for the effects, which play as in the game.
  game::test::StandInContext stand_;
  game::BoardEffects effects_;
  game::LevelContext context_;
  std::unique_ptr<game::LevelLogic> level_;
  std::unique_ptr<game::BallLogic> logic_;
  int obstacles_ = 0;
  float stackTop_ = 0;  // the top face of the obstacles' highest row
  bool driving_ = false;
  std::string error_;
};

}  // namespace bench
