/*
 * Checks the state machine by what its states are told. A test adds probe states under small ids,
 * switches between them or sends time steps, then checks the machine and the journal, where a
 * probe writes its id, the call and one number. All probes of a test write to the one journal of
 * their shared owner, so a comparison covers the order of calls across states too. Callbacks on a
 * probe let a test act on the machine from inside a switch.
 */
#include "Frame/fsm/FSMMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/TestKit.h"

namespace {

using FSM::FSMMachine;
using FSM::StateBase;

// The owner keeps a journal of every call its states receive.
struct Host {
  FSMMachine machine;
  std::vector<std::string> journal;
};

class Probe : public StateBase<Host> {
 public:
  Probe(Host* o, int32_t id) : StateBase<Host>(o), id_(id) {}
  int32_t StateID() const override { return id_; }
  void OnEnter(const tt::Objects& objects) override {
    // A switch without arguments shows up as -1, the fallback for a missing first value.
    Log("enter", tt::BoxInt(objects, 0, -1));
    // Runs after the journal line is written, so whatever the callback causes is listed behind
    // this state's own "enter".
    if (onEnter) onEnter(objects);
  }
  void OnUpdate(float ms) override { Log("update", static_cast<int>(ms)); }
  void OnLateUpdate(float ms) override { Log("late", static_cast<int>(ms)); }
  void OnFixedUpdate(float ms) override { Log("fixed", static_cast<int>(ms)); }
  void OnExit(const tt::Objects& objects) override {
    Log("exit", tt::BoxInt(objects, 0, -1));
    if (onExit) onExit(objects);
  }
  std::function<void(const tt::Objects&)> onEnter, onExit;

 private:
  void Log(const char* what, int arg) {
    Owner()->journal.push_back(std::to_string(id_) + " " + what + " " + std::to_string(arg));
  }
  int32_t id_;
};

class FSMTest : public tt::test::EngineTest {
 protected:
  // The returned pointer stays usable even if the id was taken, because the machine keeps the
  // rejected state as well.
  Probe* Add(int32_t id) {
    auto p = std::make_unique<Probe>(&owner, id);
    Probe* raw = p.get();
    owner.machine.AddState(id, std::move(p));
    return raw;
  }
  std::vector<std::string>& journal() { return owner.journal; }
  Host owner;
};

TEST_F(FSMTest, SwitchExitsThenEntersWithTheSameArguments) {
  Add(1);
  Add(2);
  owner.machine.SetFsmState(1, {int32_t(10)});
  owner.machine.SetFsmState(2, {int32_t(20)});
  // The old state exits with the arguments of the switch that ends it: 20, not the 10 it was
  // entered with.
  EXPECT_EQ(journal(), (std::vector<std::string>{"1 enter 10", "1 exit 20", "2 enter 20"}));
}

TEST_F(FSMTest, SwitchingToTheCurrentStateDoesNothing) {
  Add(1);
  owner.machine.SetFsmState(1, {});
  owner.machine.SetFsmState(1, {int32_t(5)});
  EXPECT_EQ(journal(), (std::vector<std::string>{"1 enter -1"}));
}

TEST_F(FSMTest, TimeStepsReachTheMatchingOperation) {
  Add(1);
  owner.machine.OnUpdate(5);  // no state yet: nothing
  owner.machine.SetFsmState(1);
  owner.machine.OnUpdate(16);
  owner.machine.OnLateUpdate(17);
  owner.machine.OnFixedUpdate(20);
  EXPECT_EQ(journal(), (std::vector<std::string>{"1 enter -1", "1 update 16", "1 late 17", "1 fixed 20"}));
}

TEST_F(FSMTest, UnknownIdLogsExitsAndLeavesNoState) {
  Add(1);
  owner.machine.SetFsmState(1);
  // Id 7 is not in the table, yet state 1 is still exited, with 3. The current state is then null,
  // so the update below leaves no journal line.
  owner.machine.SetFsmState(7, {int32_t(3)});
  EXPECT_TRUE(log.Contains("Does not contain this status ID:7", tt::LogLevel::Error));
  EXPECT_EQ(owner.machine.m_currentFsm, nullptr);
  owner.machine.OnUpdate(16);
  EXPECT_EQ(journal(), (std::vector<std::string>{"1 enter -1", "1 exit 3"}));
  owner.machine.SetFsmState(1);  // a valid id enters again
  EXPECT_EQ(journal().back(), "1 enter -1");
}

TEST_F(FSMTest, FirstAddStateWins) {
  Probe* first = Add(1);
  Probe* second = Add(1);
  owner.machine.SetFsmState(1);
  EXPECT_EQ(owner.machine.m_currentFsm, first);
  EXPECT_NE(owner.machine.m_currentFsm, second);
  owner.machine.RemoveState(42);  // absent: nothing
  EXPECT_TRUE(owner.machine.HasState(1));
}

TEST_F(FSMTest, RemovedCurrentStateKeepsSteppingUntilTheMachineSwitches) {
  Add(1);
  Add(2);
  owner.machine.SetFsmState(1);
  owner.machine.RemoveState(1);
  owner.machine.OnUpdate(16);
  owner.machine.SetFsmState(2);
  // Id 1 left the table above, so this lookup fails: state 2 exits and nothing is entered.
  owner.machine.SetFsmState(1);
  EXPECT_TRUE(log.Contains("Does not contain this status ID:1", tt::LogLevel::Error));
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"1 enter -1", "1 update 16", "1 exit -1", "2 enter -1", "2 exit -1"}));
}

// The game's boot state removes itself while it exits; it must stay a valid object
// for the rest of its OnExit and for as long as the machine lives.
TEST_F(FSMTest, StateRemovingItselfDuringItsExitStaysAlive) {
  Probe* enter = Add(1);
  Add(2);
  enter->onExit = [&](const tt::Objects&) {
    // The switch looked up state 2 before calling this exit, so changing the table here cannot
    // disturb it.
    owner.machine.RemoveState(1);
    enter->OnUpdate(99);  // still usable (the sanitizer build checks the memory)
  };
  owner.machine.SetFsmState(1);
  owner.machine.SetFsmState(2);
  EXPECT_FALSE(owner.machine.HasState(1));
  EXPECT_EQ(journal(), (std::vector<std::string>{"1 enter -1", "1 exit -1", "1 update 99", "2 enter -1"}));
}

TEST_F(FSMTest, NestedSwitchFromOnEnter) {
  Probe* fail = Add(1);
  Add(2);
  Add(3);
  fail->onEnter = [&](const tt::Objects&) {
    // State 1 is already current at this point, so the nested switch exits it with 30 and enters
    // 3. The outer switch has nothing left to do after this handler returns, which is why 3 stays
    // current.
    owner.machine.SetFsmState(3, {int32_t(30)});
    owner.journal.push_back("1 enter finished");
  };
  owner.machine.SetFsmState(2);
  owner.machine.SetFsmState(1, {int32_t(10)});
  EXPECT_EQ(journal(), (std::vector<std::string>{"2 enter -1", "2 exit 10", "1 enter 10", "1 exit 30",
                                                 "3 enter 30", "1 enter finished"}));
  EXPECT_EQ(owner.machine.m_currentFsm, owner.machine.GetState(3));
}

}  // namespace
