/*
 * Checks the message numbers and the bus that delivers them. The id tests compare enum values with
 * written-out numbers and look for overlapping ranges. The bus tests register small recording
 * listeners, post through MessageSend and compare a shared journal of "name:id" lines, which shows
 * who was served and in what order. Actions run from inside a handler cover removal, nested posts,
 * late registration and exceptions while a chain is being walked. The last test counts allocations
 * instead, with a listener that keeps no journal.
 */
#include "Frame/messages/MessageCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "testkit/TestKit.h"

namespace {

using tt::LogLevel;

// A listener that records what it receives into a shared journal and can run an
// action from inside its handler.
class Listener : public IEventLister {
 public:
  Listener(std::string name, std::vector<uint16_t> ids, std::vector<std::string>* journal)
      : name_(std::move(name)), ids_(std::move(ids)), journal_(journal) {}
  std::vector<uint16_t> msgIds() const override { return ids_; }
  void ProcessEvent(const MessageBody& msg) override {
    journal_->push_back(name_ + ":" + std::to_string(msg.msgId));
    // Replaced on each message, so it shows the arguments of the latest one only.
    lastObjs = msg.objs;
    // Runs last, so this listener's line comes before those of any message the action posts.
    if (onEvent) onEvent(msg);
  }
  std::string ToString() const override { return name_; }

  std::function<void(const MessageBody&)> onEvent;
  tt::Objects lastObjs;

 private:
  std::string name_;
  std::vector<uint16_t> ids_;
  std::vector<std::string>* journal_;
};

class MessageBusTest : public tt::test::EngineTest {
 protected:
  MessageCtrl& bus() { return MessageCtrl::Instance(); }
  // Registers the listener at once, so the order of the Make calls is the order in the chain. The
  // bus holds a plain pointer: a test that destroys the listener early must unregister it first.
  std::unique_ptr<Listener> Make(std::string name, std::vector<uint16_t> ids) {
    auto l = std::make_unique<Listener>(std::move(name), std::move(ids), &journal);
    l->RegistEventListen(l.get());
    return l;
  }
  std::vector<std::string> journal;
};

TEST(MessageIds, RangesAreTheContract) {
  struct Case {
    int32_t value;
    int32_t expected;
  };
  // The expected side is plain numbers, so inserting an id in the middle of an enum or moving a
  // range fails here.
  const Case cases[] = {
      {RefeshMes::RefeshGold, 0},   {RefeshMes::Max, 3},        {GMMes::None, 4},
      {GMMes::Max, 13},             {MainMes::PlayGame, 20},    {MainMes::CloseRealName, 25},
      {GameRunMes::MouseDown, 43},  {GameRunMes::MouseUp, 44},  {GameRunMes::Drag, 45},
      {HeartMes::Max, 100},         {AddBallMes::None, 100},    {BuyGoldMes::None, 103},
      {BoxBarMes::Max, 120},        {LevelViewMes::None, 121},  {LevelViewMes::ClickLevel, 122},
      {GameLogicMes::Max, 10000},   {UserMes::RefeshGold, 10002}, {BuildMes::Build, 10004},
      {QuitAppMes::None, 10005},    {QuitAppMes::QuitClick, 10007},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected);
  static_assert(sizeof(MainMes::Enum) == 4, "message enums are 32-bit");
  uint16_t id = UserMes::RefeshGold;  // converts without a cast
  EXPECT_EQ(id, 10002);
}

// Controllers listen by id: two panels' buttons sharing an id would answer each
// other's presses. The ids each range hands out (after its None) never overlap.
TEST(MessageIds, NoTwoRangesShareAnId) {
  // The range runs from `first` up to but not including `max`. Enums without a None, such as
  // UserMes, start at their first real message.
  struct Range {
    const char* name;
    int32_t first, max;
  };
  const Range ranges[] = {
      {"Refesh", RefeshMes::RefeshGold, RefeshMes::Max},  {"GM", GMMes::None + 1, GMMes::Max},
      {"Main", MainMes::None + 1, MainMes::Max},          {"Account", AccountMes::None + 1, AccountMes::Max},
      {"Ready", ReadyMes::None + 1, ReadyMes::Max},       {"Shop", ShopMes::None + 1, ShopMes::Max},
      {"GameRun", GameRunMes::None + 1, GameRunMes::Max}, {"Reward", RewardMes::None + 1, RewardMes::Max},
      {"Fail", FailMes::None + 1, FailMes::Max},          {"Win", WinMes::None + 1, WinMes::Max},
      {"Tips", TipsMes::None + 1, TipsMes::Max},          {"Prop", PropMes::None + 1, PropMes::Max},
      {"Goals", GoalsMes::None + 1, GoalsMes::Max},       {"BuyItem", BuyItemMes::None + 1, BuyItemMes::Max},
      {"BuyProp", BuyPropMes::None + 1, BuyPropMes::Max}, {"Heart", HeartMes::None + 1, HeartMes::Max},
      {"AddBall", AddBallMes::None + 1, AddBallMes::Max}, {"BuyGold", BuyGoldMes::None + 1, BuyGoldMes::Max},
      {"Set", SetMes::None + 1, SetMes::Max},             {"Quit", QuitMes::None + 1, QuitMes::Max},
      {"Guide", GuideMes::None + 1, GuideMes::Max},       {"BoxBar", BoxBarMes::None + 1, BoxBarMes::Max},
      {"LevelView", LevelViewMes::None + 1, LevelViewMes::Max},
      {"Video", VideoMes::None + 1, VideoMes::Max},       {"User", UserMes::RefeshBlock, UserMes::Max},
      {"Build", BuildMes::Build, BuildMes::Max},          {"QuitApp", QuitAppMes::None + 1, QuitAppMes::Max},
  };
  for (const Range& a : ranges)
    for (const Range& b : ranges) {
      // Compared by address, so only the entry itself is skipped and two entries with equal bounds
      // would still be reported.
      if (&a == &b) continue;
      // Touching ranges pass: BuyGold ends at 105 and Set starts at 106, its None of 105 being
      // left out.
      EXPECT_TRUE(a.max <= b.first || b.max <= a.first) << a.name << " and " << b.name << " overlap";
    }
}

TEST_F(MessageBusTest, ListenersReceiveInRegistrationOrderWithArguments) {
  auto main = Make("main", {RefeshMes::RefeshTime});
  auto heart = Make("heart", {RefeshMes::RefeshTime, RefeshMes::RefeshHeart});
  MessageSend::Send(RefeshMes::RefeshTime, {std::string("04:59")});
  MessageSend::Send(RefeshMes::RefeshHeart);
  EXPECT_EQ(journal, (std::vector<std::string>{"main:1", "heart:1", "heart:2"}));
  EXPECT_EQ(tt::BoxString(main->lastObjs, 0), "04:59");
  // The second message carried no arguments and replaced the "04:59" that heart had received
  // before.
  EXPECT_TRUE(heart->lastObjs.empty());
}

TEST_F(MessageBusTest, DuplicateRegistrationKeepsOneNodeAndLogs) {
  auto a = Make("A", {MainMes::PlayGame});
  // Make has already registered A for this id, so this second call must add no node; otherwise the
  // post below would be heard twice.
  bus().RegisterEvent(a.get(), {MainMes::PlayGame});
  EXPECT_TRUE(log.Contains(" 已经被注册过的消息体A", LogLevel::Error));
  EXPECT_EQ(bus().Listeners(MainMes::PlayGame).size(), 1u);
  MessageSend::Send(MainMes::PlayGame);
  EXPECT_EQ(journal, (std::vector<std::string>{"A:20"}));
}

TEST_F(MessageBusTest, RemovalCases) {
  struct Case {
    const char* name;
    std::vector<int> remove;    // indexes into A, B, C, in removal order
    std::vector<std::string> expected;  // who hears a post afterwards
  };
  const Case cases[] = {
      {"first", {0}, {"B:20", "C:20"}},
      {"middle", {1}, {"A:20", "C:20"}},
      {"last", {2}, {"A:20", "B:20"}},
      {"last two", {2, 1}, {"A:20"}},
      {"all", {0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tt::ProcessState::Reset();
    // Lines left from the previous case could otherwise satisfy or spoil the checks of this one.
    journal.clear();
    log.Clear();
    std::unique_ptr<Listener> ls[] = {Make("A", {MainMes::PlayGame}), Make("B", {MainMes::PlayGame}),
                                      Make("C", {MainMes::PlayGame})};
    // Order matters to what is covered: "last two" takes C and then B, so the tail is removed
    // twice, while "all" removes the head each time until the chain is gone.
    for (int i : c.remove) ls[i]->UnRegistEventListen(ls[i].get());
    MessageSend::Send(MainMes::PlayGame);
    EXPECT_EQ(journal, c.expected);
    if (c.expected.empty()) {
      EXPECT_FALSE(bus().HasChain(MainMes::PlayGame));
      EXPECT_TRUE(log.Contains("没有注册当前ID = 20", LogLevel::Error));
    }
  }
}

TEST_F(MessageBusTest, UnregisteringAbsentIdsLogsAndGoesOn) {
  auto a = Make("A", {MainMes::PlayGame});
  // Id 17 has no chain yet. It is logged and the loop carries on to id 20, which is removed.
  bus().UnRegistEventListen(a.get(), {MainMes::ShopClick, MainMes::PlayGame});
  EXPECT_TRUE(log.Contains("注销的消息不存在 msgid==17", LogLevel::Info));
  EXPECT_FALSE(bus().HasChain(MainMes::PlayGame));
  // A listener that is not in an existing chain: nothing happens.
  auto b = Make("B", {MainMes::ShopClick});
  // Chain 17 now exists with B in it, so the walk compares nodes, finds no match for X and leaves
  // B in place.
  Listener stranger("X", {}, &journal);
  bus().UnRegistEventListen(&stranger, {MainMes::ShopClick});
  EXPECT_EQ(bus().Listeners(MainMes::ShopClick).size(), 1u);
}

// Chain A, B, C, D on one id; the handler of `actor` disposes `victims` (unregisters
// and deletes them). The walk must skip removed nodes ahead of it, keep following
// the old successor of the node it just served, and never touch freed memory (the
// address sanitizer build would catch it).
TEST_F(MessageBusTest, HandlersDisposingListenersDuringDispatch) {
  struct Case {
    const char* name;
    int actor;
    std::vector<int> victims;
    std::vector<std::string> expected;
  };
  // In "everyone", A's handler unlinks all four nodes, but each keeps its `next`: the walk goes
  // from A to B, C and D, finds them marked removed and calls none. In "earlier one", A has been
  // served before C removes it, so all four are heard.
  const Case cases[] = {
      {"self", 1, {1}, {"A:43", "B:43", "C:43", "D:43"}},
      {"next one", 1, {2}, {"A:43", "B:43", "D:43"}},
      {"self and next", 1, {1, 2}, {"A:43", "B:43", "D:43"}},
      {"next then self", 1, {2, 1}, {"A:43", "B:43", "D:43"}},
      {"earlier one", 2, {0}, {"A:43", "B:43", "C:43", "D:43"}},
      {"everyone", 0, {0, 1, 2, 3}, {"A:43"}},
      {"all after self", 1, {2, 3}, {"A:43", "B:43"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tt::ProcessState::Reset();
    journal.clear();
    std::unique_ptr<Listener> ls[4];
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) ls[i] = Make(names[i], {GameRunMes::MouseDown});
    ls[c.actor]->onEvent = [&](const MessageBody&) {
      for (int v : c.victims) {
        ls[v]->UnRegistEventListen(ls[v].get());
        // The actor is only unregistered, because its handler is still running and deleting it
        // would destroy the very function being executed.
        if (v != c.actor) ls[v].reset();
      }
    };
    MessageSend::Send(GameRunMes::MouseDown);
    EXPECT_EQ(journal, c.expected);
    // Back at zero, so the nodes parked during the walk have been freed.
    EXPECT_EQ(bus().DispatchDepth(), 0);
    // The chain afterwards holds exactly the survivors, in order.
    std::vector<IEventLister*> alive;
    for (int i = 0; i < 4; ++i) {
      bool victim = std::find(c.victims.begin(), c.victims.end(), i) != c.victims.end();
      if (!victim) alive.push_back(ls[i].get());
    }
    EXPECT_EQ(bus().Listeners(GameRunMes::MouseDown), alive);
  }
}

TEST_F(MessageBusTest, NestedPostsAndRegistrationDuringDispatch) {
  auto a = Make("A", {MainMes::PlayGame});
  auto k = Make("K", {MainMes::PlayGame});
  auto b = Make("B", {MainMes::openTips});
  // Declared outside the handler so that the listener made there outlives it and can still hear
  // the second post.
  std::unique_ptr<Listener> late;
  a->onEvent = [&](const MessageBody& m) {
    if (m.msgId != MainMes::PlayGame) return;
    MessageSend::Send(MainMes::openTips);  // delivered at once, nested
    // A's node is unlinked but still points to K, so the walk goes on to K and from there to the
    // new listener. B comes before K in the journal because the nested post finishes before A's
    // handler returns.
    a->UnRegistEventListen(a.get());
    late = Make("late", {MainMes::PlayGame});  // linked behind K: reached by this walk
  };
  MessageSend::Send(MainMes::PlayGame);
  EXPECT_EQ(journal, (std::vector<std::string>{"A:20", "B:21", "K:20", "late:20"}));
  journal.clear();
  MessageSend::Send(MainMes::PlayGame);
  EXPECT_EQ(journal, (std::vector<std::string>{"K:20", "late:20"}));
}

TEST_F(MessageBusTest, ThrowingHandlerStopsTheChainAndLeavesTheBusUsable) {
  auto a = Make("A", {MainMes::PlayGame});
  auto b = Make("B", {MainMes::PlayGame});
  a->onEvent = [&](const MessageBody&) {
    // Unlinked before the throw, so B's node is waiting to be freed when the exception leaves the
    // dispatch. The depth guard frees it during unwinding.
    b->UnRegistEventListen(b.get());
    throw std::runtime_error("boom");
  };
  EXPECT_THROW(MessageSend::Send(MainMes::PlayGame), std::runtime_error);
  EXPECT_EQ(bus().DispatchDepth(), 0);
  // Without this the second post would throw again. It reaches A alone, since B's removal holds
  // despite the exception.
  a->onEvent = nullptr;
  journal.clear();
  MessageSend::Send(MainMes::PlayGame);
  EXPECT_EQ(journal, (std::vector<std::string>{"A:20"}));
}

// Adds up message ids instead of keeping text or arguments, so the handler itself makes no
// allocation that would blur the count.
class Quiet : public IEventLister {
 public:
  std::vector<uint16_t> msgIds() const override { return {GameRunMes::Drag}; }
  void ProcessEvent(const MessageBody& msg) override { count += msg.msgId; }
  int count = 0;
};

TEST_F(MessageBusTest, DispatchAllocatesNothingOnceWarm) {
  Quiet q[3];
  for (auto& l : q) l.RegistEventListen(&l);
  // One post before counting lets any first-time setup happen outside the measured part.
  MessageSend::Send(GameRunMes::Drag);
  int64_t allocs = -1;
  {
    tt::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) MessageSend::Send(GameRunMes::Drag);
    allocs = counter.count();
  }
  EXPECT_EQ(allocs, 0);
  // One warm-up post and 100 counted ones, each adding Drag's id 45, give 4545. The last listener
  // is checked because it is served only if the walk gets through the whole chain.
  EXPECT_EQ(q[2].count, 101 * 45);
  // The listeners live on the stack, so the bus must drop its pointers to them before the test
  // returns.
  for (auto& l : q) l.UnRegistEventListen(&l);
}

}  // namespace
