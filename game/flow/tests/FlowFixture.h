#pragma once
// Boots the whole game headless on the simulated clock, with the launch options a
// test asks for, and reads back where the level flow stands.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Launch.h"
#include "engine/app/RunStats.h"
#include "engine/core/Random.h"
#include "game/flow/Boot.h"
#include "game/hub/BuildLogic.h"
#include "game/hub/GameLogic.h"
#include "game/hub/GameState.h"
#include "testkit/TestKit.h"

namespace game {

class FlowTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = tt::Launch::Get();
    tt::RunStats::Clear();
  }
  void TearDown() override {
    tt::Launch::Get() = saved_;
    EngineTest::TearDown();
  }
  void Boot(int level = 0, bool bot = false, uint64_t seed = 7) {
    tt::Launch& l = tt::Launch::Get();
    l.headless = true;
    l.level = level;
    l.bot = bot;
    l.seed = seed;
    tt::Random::InitState(seed);
    BootGame();
  }
  // Runs until the state is `s` or `ms` of game time passed; true when reached.
  bool RunUntil(EGameState s, double ms, double frameMs = 25) {
    for (double t = 0; t < ms; t += frameMs) {
      if (GameState::_RunState() == s) return true;
      RunFrames(1, frameMs);
    }
    return GameState::_RunState() == s;
  }
  template <class F>
  bool RunUntil(F done, double ms, double frameMs = 25) {
    for (double t = 0; t < ms; t += frameMs) {
      if (done()) return true;
      RunFrames(1, frameMs);
    }
    return done();
  }
  // The town logic once a visit has started, or null when none did in `ms`.
  BuildLogic* Town(double ms = 10000) {
    auto in = [] {
      BuildLogic* town = GameLogic::Instance().GetBuildLogic();
      return town && town->InTown ? town : nullptr;
    };
    return RunUntil([&in] { return in() != nullptr; }, ms) ? in() : nullptr;
  }
  static std::string Result() {
    auto it = tt::RunStats::All().find("result");
    if (it == tt::RunStats::All().end()) return "";
    auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : "";
  }

 private:
  tt::Launch saved_;
};

}  // namespace game
