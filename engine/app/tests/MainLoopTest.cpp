/*
 * Checks the frame loop from outside: phase order, the number of fixed steps, routine timing,
 * hooks that throw, and the quit sequence. Components, hooks and routines append to a shared list
 * of strings, and the tests compare that list after a set number of simulated frames. Frames last
 * 25 ms unless a test gives another length.
 */
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Scene.h"
#include "testkit/TestKit.h"

using namespace tt;

namespace {
using MainLoopTest = tt::test::EngineTest;

struct Recorder : Component {
  std::vector<std::string>* out;
  explicit Recorder(std::vector<std::string>* o) : out(o) {}
  void FixedUpdate() override { out->push_back("FixedUpdate"); }
  void Update() override { out->push_back("Update"); }
};

// Writes a line before, between and after its two waits, so the last line tells how far it has
// come. The list must outlive the routine, which keeps only the pointer.
Routine Sequence(std::vector<std::string>* out) {
  out->push_back("r:start");
  co_await WaitFrame{};
  out->push_back("r:frame");
  co_await WaitForSeconds{0.1f};
  out->push_back("r:0.1s");
}
}  // namespace

TEST_F(MainLoopTest, PhasesRunInTheGuidesOrder) {
  std::vector<std::string> calls;
  Engine& e = Engine::Get();
  // Hooks are added in scrambled order, so the expected order can come only from the phases
  // themselves.
  for (Phase p : {Phase::Render, Phase::Tweens, Phase::Deliver, Phase::Contacts, Phase::Input, Phase::Physics, Phase::Routines})
    e.AddHook(p, "probe", [&calls, p] { calls.push_back("phase" + std::to_string(static_cast<int>(p))); });
  GameObject::Create("g")->AddComponent<Recorder>(&calls);
  RunFrames(1, 20);  // first frame: Start, no fixed update before it
  calls.clear();
  // A 20 ms frame holds exactly one fixed step, so each fixed phase appears once.
  RunFrames(1, 20);
  auto name = [](Phase p) { return "phase" + std::to_string(static_cast<int>(p)); };
  EXPECT_EQ(calls, (std::vector<std::string>{name(Phase::Deliver), name(Phase::Input), "FixedUpdate", name(Phase::Physics),
                                             name(Phase::Contacts), "Update", name(Phase::Routines), name(Phase::Tweens),
                                             name(Phase::Render)}));
}

TEST_F(MainLoopTest, FixedStepsFollowScaledTimeAndAreCappedPerFrame) {
  struct Case {
    double frameMs;
    float scale;
    int frames;
    int64_t steps;
  };
  // Steps are frame time times scale times frames, divided by 20 ms: 25 ms at scale 2 over 4
  // frames is 200 ms, so 10 steps. The 1000 ms frame is cut to 0.333 s and yields 16, and scale 0
  // yields none.
  for (Case c : {Case{25, 1, 4, 5}, Case{20, 1, 10, 10}, Case{10, 1, 10, 5}, Case{25, 2, 4, 10}, Case{1000, 1, 1, 16}, Case{25, 0, 8, 0}}) {
    // A fresh engine starts with an empty accumulator, so no remainder carries over from the case
    // before. The time scale has to be set after this, because the reset also resets the clock.
    tt::ProcessState::Reset();
    Time::setTimeScale(c.scale);
    int64_t before = Engine::Get().physicsSteps();
    RunFrames(c.frames, c.frameMs);
    EXPECT_EQ(Engine::Get().physicsSteps() - before, c.steps) << c.frameMs << " ms x" << c.frames << " at scale " << c.scale;
  }
}

TEST_F(MainLoopTest, RoutinesWaitFramesAndScaledSecondsAndDieWithTheirOwner) {
  std::vector<std::string> calls;
  GameObject* g = GameObject::Create("g");
  auto* owner = g->AddComponent<Recorder>(&calls);
  Routines::Start(owner, Sequence(&calls));
  EXPECT_EQ(calls.back(), "r:start");  // runs at once up to its first wait
  RunFrames(1);  // resumes after this frame's Update
  // The owner is a Recorder writing to the same list, so its lines are removed to leave the
  // routine's own line at the back.
  std::erase_if(calls, [](const std::string& s) { return s == "Update" || s == "FixedUpdate"; });
  EXPECT_EQ(calls.back(), "r:frame");
  Time::setTimeScale(2);
  RunFrames(1);  // 25 ms at scale 2 = 50 ms
  std::erase_if(calls, [](const std::string& s) { return s == "Update" || s == "FixedUpdate"; });
  EXPECT_EQ(calls.back(), "r:frame");
  // The second frame brings the scaled wait to 100 ms, which meets the 0.1 s.
  RunFrames(1);
  std::erase_if(calls, [](const std::string& s) { return s == "Update" || s == "FixedUpdate"; });
  EXPECT_EQ(calls.back(), "r:0.1s");

  std::vector<std::string> second;
  RoutineId id = Routines::Start(owner, Sequence(&second));
  EXPECT_TRUE(Routines::IsRunning(id));
  GameObject::Destroy(g);  // at the end of the next frame: that frame still resumes it
  // Six frames at scale 2 are 0.3 s, ample for the 0.1 s wait to finish, so the missing last line
  // shows that the routine ended with its owner.
  RunFrames(6);
  EXPECT_FALSE(Routines::IsRunning(id));
  EXPECT_EQ(second, (std::vector<std::string>{"r:start", "r:frame"}));
}

TEST_F(MainLoopTest, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  int after = 0;
  Engine::Get().AddHook(Phase::Tweens, "thrower", [] { throw std::runtime_error("boom"); });
  // Registered after the thrower in the same phase, so it runs only if the exception is contained
  // per hook.
  Engine::Get().AddHook(Phase::Tweens, "after", [&] { ++after; });
  RunFrames(2);
  EXPECT_EQ(after, 2);
  EXPECT_TRUE(log.Contains("thrower: boom", LogLevel::Error));
}

TEST_F(MainLoopTest, QuitBroadcastsAPauseEvenWhenAlreadyPausedAndOnlyOnce) {
  struct Lifecycle : Component {
    std::vector<std::string>* out;
    explicit Lifecycle(std::vector<std::string>* o) : out(o) {}
    void OnApplicationPause(bool p) override { out->push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { out->push_back("quit"); }
  };
  struct Case {
    const char* name;
    bool pausedBefore;
    std::vector<std::string> calls;
  };
  // When already paused, the first pause comes from Pause(true) and the second from Quit itself.
  for (const Case& c : {Case{"running", false, {"pause", "quit"}}, Case{"paused", true, {"pause", "pause", "quit"}}}) {
    tt::ProcessState::Reset();
    std::vector<std::string> calls;
    GameObject::Create("g")->AddComponent<Lifecycle>(&calls);
    RunFrames(1);
    if (c.pausedBefore) Engine::Get().Pause(true);
    Engine::Get().Quit();
    // The repeated call must add nothing to the list.
    Engine::Get().Quit();
    EXPECT_EQ(calls, c.calls) << c.name;
    EXPECT_TRUE(Engine::Get().paused()) << c.name;
  }
}
