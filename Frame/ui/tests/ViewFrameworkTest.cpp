/*
 * Drives a small test view and its controller through the UIManager registry and checks open,
 * close, dispose, ready, messages, ticks, routines, tweens and pointer input. The main fixture
 * replaces template loading with a queue, so a test decides when a panel arrives by calling
 * Arrive(). What the controller and view do is counted in the file-wide `g`, which SetUp clears
 * and which outlives the controllers the registry frees. A second fixture at the end repeats the
 * central cases with a real template file loaded by the asset manager. Input, destruction and real
 * loading need frames, so RunFrames comes between such an action and its check.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "Frame/app/CommonRoot.h"
#include "Frame/messages/MessageCtrl.h"
#include "Frame/time/TimeMgr.h"
#include "Frame/ui/UIManager.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/app/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UINode.h"
#include "testkit/TestKit.h"

namespace {

using tt::GameObject;
using tt::RectTransform;
using tt::Vector2;

// The cast is unchecked, so pass only objects whose transform is a RectTransform, such as those
// made by CreateUINode.
RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

// Position and size are set after parenting, so the values passed in are the ones that stay.
GameObject* Child(GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
  GameObject* go = tt::CreateUINode(name);
  go->transform()->SetParent(parent->transform(), false);
  RT(go)->setAnchoredPosition(pos);
  RT(go)->setSizeDelta(size);
  return go;
}

// A panel template: canvas and raycaster on the root, a dimmer and a close button.
GameObject* BuildPanel() {
  // The node names must match the "Bg/CloseBtn" path that TipsView binds, and the offsets must
  // match CloseButton(), where the tests tap.
  GameObject* root = tt::CreateUINode("TipsView");
  root->AddComponent<tt::Canvas>();
  root->AddComponent<M_GraphicRaycaster>();
  GameObject* bg = Child(root, "Bg", {0, 0}, {600, 400});
  bg->AddComponent<tt::Image>();
  GameObject* close = Child(bg, "CloseBtn", {200, 100}, {100, 100});
  close->AddComponent<tt::Image>();
  close->AddComponent<tt::Button>();
  return root;
}

// Kept outside the controller because several tests read the counts after the controller has been
// disposed and freed.
struct Counters {
  int opens = 0, closeMsgs = 0, buyMsgs = 0, ticks = 0, routineSteps = 0;
  float tickedMs = 0;
};
Counters g;

class TipsView : public ViewBase {
 public:
  std::string _path() const override { return "TipsView"; }
  // The third root is created last in SetUp, which puts the panel above anything on the other two.
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::TipsView; }
  void InitCommponent() override {
    // A press posts message 70, which TipsViewCtrl handles. With oneShot, further presses are
    // swallowed until the guard is reset, which reopening the view does.
    BindButton("Bg/CloseBtn", 70, /*oneShot=*/true);
    routine = StartRoutine(Blink());
  }
  // Endless on purpose: it adds one step per frame and never returns, so only the disposal of its
  // view can end it.
  static tt::Routine Blink() {
    for (;;) {
      ++g.routineSteps;
      co_await tt::WaitFrame{};
    }
  }
  // Lets a test copy the id and ask about the routine after the view has gone.
  tt::RoutineId routine;
};

class TipsViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::TipsView; }
  void OpenFrom(const tt::Objects& data) override {
    // On a view that has already loaded, the base call runs OpenSuccess before it returns, so an
    // argument stored afterwards would be seen one open too late.
    DoComeBack = tt::BoxBool(data, 0);  // arguments first, then the base
    ViewCtrl::OpenFrom(data);
  }
  bool DoComeBack = false;
  // Gets one entry per OpenSuccess, so a test can see both how often it ran and with which
  // argument.
  std::vector<bool> seenDoComeBack;
  std::vector<uint16_t> msgIds() const override { return {69, 70}; }
  void OpenSuccess() override {
    ViewCtrl::OpenSuccess();
    ++g.opens;
    seenDoComeBack.push_back(DoComeBack);
    // Asking for ticks here rather than at construction means none come while the template is
    // still loading. Closing clears the flag, so it must be set again on each open.
    NeedUpdate = true;
  }
  // Keeping count and sum lets the tick test work out the mean step and so check that the unit is
  // milliseconds.
  void CtrlUpdate(float ms) override {
    ++g.ticks;
    g.tickedMs += ms;
  }
  // Both branches for 70 act on this controller's own registry entry from inside its handler.
  // Disposal removes the entry at once but the object lives until a later frame, so returning
  // through this call is still valid.
  void ProcessEvent(const MessageBody& m) override {
    if (m.msgId == 69) ++g.buyMsgs;
    if (m.msgId == 70) {
      ++g.closeMsgs;
      if (disposeOnClose) UIManager<TipsViewCtrl>::DisposeFrom();
      else UIManager<TipsViewCtrl>::CloseFrom();
    }
  }
  bool disposeOnClose = false;
};

// A controller whose view class nobody registered.
class GoalsLandViewCtrl : public ViewCtrl {
 public:
  // SetUp registers a factory for "TipsView" only, so building this controller finds no view class
  // and leaves View null.
  UIView _UIType() const override { return UIView::GoalsLandView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void ProcessEvent(const MessageBody&) override {}
};

class ViewFrameworkTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The counters are shared by the whole process, so without this reset one test's counts would
    // leak into the next.
    g = {};
    tt::EventSystem::Install();
    LinkFrameUIComponents();
    ViewFactory::Register("TipsView", [] { return std::make_shared<TipsView>(); });

    GameObject* main = GameObject::Create("MainScript");
    main->AddComponent<Utils::Time::TimeMgr>();
    GameObject* canvas = tt::CreateUINode("Canvas");
    // The roots and panels are all placed under this canvas, and taps are given in its screen
    // coordinates, with the centre at (540, 960).
    auto* c = canvas->AddComponent<tt::Canvas>();
    c->renderMode = tt::RenderMode::ScreenSpaceOverlay;
    c->UpdatePlacement();
    CommonRoot::CanvasRoot = canvas->transform();
    CommonRoot::CanvasRectTran = canvas->transform();
    // The creation order matters: a later sibling is drawn over an earlier one and gets the
    // pointer first. Anchors from (0, 0) to (1, 1) with a zero size make each root fill the
    // canvas.
    for (const char* name : {"FirstUIRoot", "SecondUIRoot", "TripleUIRoot"}) {
      GameObject* r = Child(canvas, name, {0, 0}, {0, 0});
      RT(r)->setAnchors({0, 0}, {1, 1});
      if (std::string(name) == "FirstUIRoot") CommonRoot::FirstUIRoot = r->transform();
      if (std::string(name) == "SecondUIRoot") CommonRoot::SecondUIRoot = r->transform();
      if (std::string(name) == "TripleUIRoot") CommonRoot::TripleUIRoot = r->transform();
    }
    // Templates arrive only when the test says so.
    ViewBase::SetInstantiator([this](const std::string& key, Utils::Address::AddressInstSuccess done) {
      pending.push_back({key, std::move(done)});
      return Utils::Address::AddressGObjPtr{};
    });
  }
  // Completes the oldest load first. The entry is taken off the queue before its callback runs, so
  // a callback that starts another load can add to the queue without disturbing this one.
  void Arrive() {
    ASSERT_FALSE(pending.empty());
    auto p = std::move(pending.front());
    pending.pop_front();
    p.second(BuildPanel());
  }
  // Null before the first open or ready and again right after a disposal, so tests check it before
  // using it.
  TipsViewCtrl* Ctrl() { return UIManager<TipsViewCtrl>::ViewCtrl(); }
  TipsView* View() { return Ctrl() ? Ctrl()->ViewAs<TipsView>() : nullptr; }
  // Screen point of the close button (Bg centred, button at (200, 100) inside it).
  static Vector2 CloseButton() { return {540 + 200, 960 + 100}; }

  std::deque<std::pair<std::string, Utils::Address::AddressInstSuccess>> pending;
  tt::ScriptedInput input;
};

// The second open must find the controller that is still loading, rather than make another
// controller or start a second load.
TEST_F(ViewFrameworkTest, OpeningTwiceBeforeTheTemplateArrivesOpensOnce) {
  UIManager<TipsViewCtrl>::OpenFrom();
  UIManager<TipsViewCtrl>::OpenFrom();
  EXPECT_EQ(UIManager<TipsViewCtrl>::Instance().ViewCtrls.size(), 1u);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending.front().first, "Assets/AAAssets/Views/TipsView.prefab");
  // The controller exists from the first open, but its model is not ready until the template has
  // arrived and the view is open.
  EXPECT_FALSE(Ctrl()->ModelReady());
  Arrive();
  EXPECT_EQ(g.opens, 1);
  EXPECT_TRUE(Ctrl()->ModelReady());
  EXPECT_EQ(View()->m_UIState, ViewBase::UIState::Opened);
  EXPECT_EQ(View()->_ui->parent(), CommonRoot::TripleUIRoot.get());
  // Opening an open view runs OpenSuccess again (refresh, replayed entry).
  UIManager<TipsViewCtrl>::OpenFrom();
  EXPECT_EQ(g.opens, 2);
  // The loaded instance is reused, so no further load is queued.
  EXPECT_TRUE(pending.empty());
}

// One row per path through the life table: the events, then what must hold.
struct LifeCase {
  // Also used as the test's name, so each row needs its own string, made of letters only.
  const char* events;  // o = open, c = close, d = dispose, r = ready, a = template arrives
  const char* end;     // "Opened", "Closed" or "gone"
  int opens;
  const char* logged;  // a line that must have been logged, or ""
};

// Inherits the fixture, so every row starts with an empty registry queue, cleared counters and no
// template delivered.
class LifeTable : public ViewFrameworkTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(LifeTable, EveryStateAnswersOpenCloseDisposeAndArrival) {
  const LifeCase& c = GetParam();
  std::shared_ptr<ViewBase> view;  // kept to look at after the controller drops it
  // For "oca", 'o' makes the controller and queues a load, 'c' marks the loading view to stay
  // shut, and 'a' delivers the panel, which ends Closed with no OpenSuccess.
  for (const char* e = c.events; *e; ++e) {
    switch (*e) {
      case 'o': UIManager<TipsViewCtrl>::OpenFrom(); break;
      case 'c': UIManager<TipsViewCtrl>::CloseFrom(); break;
      case 'd': UIManager<TipsViewCtrl>::DisposeFrom(); break;
      case 'r': UIManager<TipsViewCtrl>::Ready(); break;
      case 'a': Arrive(); break;
    }
    // Refreshed after each event, because a disposal makes Ctrl() null. In "oda" this keeps the
    // view from 'o', so its release can still be checked after 'a'.
    if (Ctrl()) view = Ctrl()->View;
  }
  RunFrames(2);  // deferred destruction, ticks
  std::string end = c.end;
  EXPECT_EQ(g.opens, c.opens) << c.events;
  // An empty string skips the check. It does not claim that nothing was logged.
  if (*c.logged) {
    EXPECT_TRUE(log.Contains(c.logged)) << c.events;
  }
  if (end == "gone") {
    EXPECT_EQ(Ctrl(), nullptr) << c.events;
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->_ui) << c.events << ": the instance must be released";
    EXPECT_TRUE(CommonRoot::TripleUIRoot->childCount() == 0) << c.events;
    // A fresh open builds a new controller and loads the template again.
    UIManager<TipsViewCtrl>::OpenFrom();
    // Every row that ends in "gone" has used up its loads with 'a', so the single entry here
    // belongs to the new controller.
    EXPECT_EQ(pending.size(), 1u) << c.events;
    return;
  }
  ASSERT_NE(View(), nullptr) << c.events;
  TipsView* v = View();
  if (end == "Opened") {
    EXPECT_EQ(v->m_UIState, ViewBase::UIState::Opened) << c.events;
    EXPECT_TRUE(Ctrl()->ModelReady());
    // An open view has its raycaster on, sits on the visible layer and lies at the origin of its
    // root. The Closed branch checks the opposite of all three.
    EXPECT_TRUE(v->raycaster->enabled());
    EXPECT_EQ(v->_ui->gameObject()->layer(), tt::Layers::UI);
    EXPECT_EQ(v->_CanvasRect->anchoredPosition(), (Vector2{0, 0}));
  } else {
    // Closing keeps the instance and hides it in three ways: raycaster off, hidden layer, and
    // moved to (-5000, -5000). The button is checked as well because the layer has to change on
    // the children, not just on the root.
    EXPECT_EQ(v->m_UIState, ViewBase::UIState::Closed) << c.events;
    EXPECT_FALSE(Ctrl()->ModelReady());
    EXPECT_FALSE(v->raycaster->enabled());
    EXPECT_EQ(v->_ui->gameObject()->layer(), tt::Layers::HideUI);
    EXPECT_EQ(v->_ui->Find("Bg/CloseBtn")->gameObject()->layer(), tt::Layers::HideUI);
    EXPECT_EQ(v->_CanvasRect->anchoredPosition(), (Vector2{-5000, -5000}));
    // A closed view opens again at once.
    int before = g.opens;
    UIManager<TipsViewCtrl>::OpenFrom();
    // There is no Arrive() before this check: reopening a loaded view takes effect inside OpenFrom
    // itself.
    EXPECT_EQ(v->m_UIState, ViewBase::UIState::Opened);
    EXPECT_EQ(g.opens, before + 1);
  }
}

// The last row traces a full second life: 'o' and 'a' open once, 'd' disposes, 'r' makes a new
// controller and load, and the second 'a' arrives hidden. The end is Closed and opens stays at 1.
// The name generator returns the event string, and gtest needs such names to be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, LifeTable,
    ::testing::Values(LifeCase{"oa", "Opened", 1, ""},                 // Loading -> arrives -> Opened
                      LifeCase{"oca", "Closed", 0, " Close"},          // ForceClosed -> arrives -> Closed
                      LifeCase{"ocoa", "Opened", 1, ""},               // ForceClosed -> open -> Loading
                      LifeCase{"oda", "gone", 0, " Dispose"},          // ForceDispose -> arrives -> released
                      LifeCase{"ocda", "gone", 0, " Dispose"},         // ForceClosed -> dispose -> ForceDispose
                      LifeCase{"oac", "Closed", 1, ""},                // Opened -> close -> Closed
                      LifeCase{"oaco", "Opened", 2, ""},               // Closed -> open -> Opened
                      LifeCase{"oad", "gone", 1, ""},                  // Opened -> dispose
                      LifeCase{"oacd", "gone", 1, ""},                 // Closed -> dispose
                      LifeCase{"oaoo", "Opened", 3, ""},               // Opened -> open runs the callback again
                      LifeCase{"ra", "Closed", 0, " Close"},           // readied: arrives hidden
                      LifeCase{"rar", "Closed", 0, ""},                // a second ready leaves it as it is
                      LifeCase{"roa", "Opened", 1, ""},                // opened before it arrived
                      LifeCase{"raoc", "Closed", 1, ""},               // opened at once, closed again
                      LifeCase{"rad", "gone", 0, ""},                  // disposed unopened
                      LifeCase{"oadra", "Closed", 1, ""}),             // readied again after a disposal
    [](const auto& test) { return std::string(test.param.events); });

// Ready() pays for the controller, the load and the instance in advance. From then on, opening,
// closing and disposing must not touch the heap.
TEST_F(ViewFrameworkTest, AReadiedPanelOpensClosesReopensAndGoesWithoutAllocating) {
  UIManager<TipsViewCtrl>::Ready();
  ASSERT_EQ(pending.size(), 1u);
  Arrive();
  // The counted block runs OpenSuccess three times, and each run appends to this vector. Without
  // the reserve, its growth would be counted as an allocation.
  Ctrl()->seenDoComeBack.reserve(4);
  GameObject::Destroy(GameObject::Create("Scrap"));  // the world's destroy list has room, as in a running game
  RunFrames(2);
  int64_t allocations = 0;
  {
    tt::test::AllocationCounter counter;
    UIManager<TipsViewCtrl>::OpenFrom();
    // Held in a local and checked only after the count is read, so that the test framework's own
    // work cannot add to it.
    const bool shownAtOnce = View()->IsOpen();
    UIManager<TipsViewCtrl>::CloseFrom();
    UIManager<TipsViewCtrl>::OpenFrom();
    MessageSend::Send(70);  // its own close button: the handler closes it
    UIManager<TipsViewCtrl>::OpenFrom();
    UIManager<TipsViewCtrl>::DisposeFrom();
    RunFrames(2);  // the instance destroyed, the controller freed
    allocations = counter.count();
    EXPECT_TRUE(shownAtOnce);
  }
  EXPECT_EQ(allocations, 0);
  // Three OpenFrom calls in the block make three opens. The arrival after Ready() adds none,
  // because a readied panel arrives hidden.
  EXPECT_EQ(g.opens, 3);
  EXPECT_EQ(g.closeMsgs, 1);
  EXPECT_EQ(Ctrl(), nullptr);
  EXPECT_EQ(CommonRoot::TripleUIRoot->childCount(), 0);
}

// The two opens before arrival lead to one OpenSuccess that sees false, and the open after it sees
// true, hence {false, true}.
TEST_F(ViewFrameworkTest, EachOpenSuccessSeesTheLatestOpenArguments) {
  UIManager<TipsViewCtrl>::OpenFrom({true});
  UIManager<TipsViewCtrl>::OpenFrom({false});  // before arrival: the latest wins
  Arrive();
  UIManager<TipsViewCtrl>::OpenFrom({true});
  EXPECT_EQ(Ctrl()->seenDoComeBack, (std::vector<bool>{false, true}));
}

// Closing, disposing or looking up must not create a controller as a side effect, so no load may
// be queued either.
TEST_F(ViewFrameworkTest, RegistryOperationsWithoutAControllerDoNothing) {
  UIManager<TipsViewCtrl>::CloseFrom();
  UIManager<TipsViewCtrl>::DisposeFrom();
  EXPECT_EQ(UIManager<TipsViewCtrl>::ViewCtrl(), nullptr);
  EXPECT_TRUE(pending.empty());
}

TEST_F(ViewFrameworkTest, APressPostsItsMessageOnceAndTheClosingPanelIgnoresMore) {
  UIManager<TipsViewCtrl>::OpenFrom();
  Arrive();
  Ctrl()->disposeOnClose = false;  // the handler closes the panel
  // The tap is scripted and played over the following frames, so the message has arrived only
  // after RunFrames.
  input.Tap(CloseButton());
  RunFrames(3);
  EXPECT_EQ(g.closeMsgs, 1);
  EXPECT_EQ(View()->m_UIState, ViewBase::UIState::Closed);
  // Closed: the button is off-screen, off-layer and its raycaster is off.
  input.Tap(CloseButton());
  RunFrames(3);
  EXPECT_EQ(g.closeMsgs, 1);
  // Reopened: the guard is fresh again.
  UIManager<TipsViewCtrl>::OpenFrom();
  // The expected count goes 1, then still 1 while closed, then 2, which shows that reopening
  // restores both the raycaster and the one-shot guard.
  input.Tap(CloseButton());
  RunFrames(3);
  EXPECT_EQ(g.closeMsgs, 2);
}

TEST_F(ViewFrameworkTest, OneShotStopsRepeatedPressesWhileTheViewIsStillOpen) {
  UIManager<TipsViewCtrl>::OpenFrom();
  Arrive();
  ViewBase* v = View();
  // The first call takes the shot and returns true. Later calls return false until ResetOneShot().
  EXPECT_TRUE(v->OneShot());
  EXPECT_FALSE(v->OneShot());
  // A panel that stays on screen while it animates out: taps keep landing on the
  // button, the guard swallows them.
  tt::Button* btn = v->Find<tt::Button>("Bg/CloseBtn");
  ASSERT_NE(btn, nullptr);
  // The two calls above used up the guard, so without this reset even the first press would be
  // swallowed.
  v->ResetOneShot();
  Ctrl()->disposeOnClose = false;
  // Invoking onClick directly skips the pointer and the raycaster, so a closed panel's disabled
  // raycaster cannot be what holds the count at 1.
  for (int i = 0; i < 3; ++i) btn->onClick.Invoke();
  EXPECT_EQ(g.closeMsgs, 1);
}

// Listening lasts from construction to disposal and does not depend on the view being open:
// message 69 counts while closed and while loading, but not between a disposal and the next open.
TEST_F(ViewFrameworkTest, ClosedControllersHearTheirMessagesDisposedOnesDoNot) {
  UIManager<TipsViewCtrl>::OpenFrom();
  Arrive();
  UIManager<TipsViewCtrl>::CloseFrom();
  MessageSend::Send(69);
  EXPECT_EQ(g.buyMsgs, 1);
  UIManager<TipsViewCtrl>::DisposeFrom();
  MessageSend::Send(69);
  EXPECT_EQ(g.buyMsgs, 1);
  // Still loading hears them too.
  UIManager<TipsViewCtrl>::OpenFrom();
  MessageSend::Send(69);
  EXPECT_EQ(g.buyMsgs, 2);
}

TEST_F(ViewFrameworkTest, DisposingFromItsOwnHandlerFreesTheControllerAfterTheCall) {
  UIManager<TipsViewCtrl>::OpenFrom();
  Arrive();
  Ctrl()->disposeOnClose = true;
  // A weak handle shows when the controller is really freed without keeping it alive itself.
  std::weak_ptr<TipsViewCtrl> handle = UIManager<TipsViewCtrl>::Handle();
  MessageSend::Send(70);  // the handler disposes its own registry entry
  EXPECT_EQ(Ctrl(), nullptr);
  EXPECT_FALSE(handle.expired());  // still alive: we may be inside its call
  // The registry lets go of the disposed controller within these frames, once no call into it can
  // be on the stack.
  RunFrames(2);
  EXPECT_TRUE(handle.expired());
  MessageSend::Send(70);
  EXPECT_EQ(g.closeMsgs, 1);
}

TEST_F(ViewFrameworkTest, RoutinesOnAViewEndWhenItIsDisposed) {
  UIManager<TipsViewCtrl>::OpenFrom();
  Arrive();
  // Copied now because View() returns null after the disposal.
  tt::RoutineId id = View()->routine;
  RunFrames(3);
  EXPECT_TRUE(tt::Routines::IsRunning(id));
  int steps = g.routineSteps;
  EXPECT_GT(steps, 0);
  UIManager<TipsViewCtrl>::DisposeFrom();
  RunFrames(3);
  EXPECT_FALSE(tt::Routines::IsRunning(id));
  // Allows one last step in case the routine still ran once around the disposal. Anything beyond
  // that means it outlived its view.
  EXPECT_LE(g.routineSteps, steps + 1);
}

TEST_F(ViewFrameworkTest, TweensOnAViewsNodesEndSilentlyWhenItIsDisposed) {
  UIManager<TipsViewCtrl>::OpenFrom();
  Arrive();
  tt::RectTransform* bg = static_cast<tt::RectTransform*>(View()->FindNode("Bg"));
  ASSERT_NE(bg, nullptr);
  int completed = 0, steps = 0;
  // The getter and setter hold the raw `bg` pointer, so the tween must stop when that node is
  // destroyed, or it would write to a dead object. The node passed first ties the tween to it.
  tt::Tween t = tt::Tween::To<Vector2>(
      bg, [bg] { return bg->anchoredPosition(); },
      [bg, &steps](Vector2 p) {
        ++steps;
        bg->setAnchoredPosition(p);
      },
      Vector2{0, 500}, 0.5f);
  t.OnComplete([&] { ++completed; });
  RunFrames(4);
  // Proves that the tween was running before the disposal. Otherwise the checks below would pass
  // for one that never started.
  ASSERT_GT(steps, 0);
  UIManager<TipsViewCtrl>::DisposeFrom();
  RunFrames(40);  // well past the tween's end
  // A tween cut short by the loss of its node ends without OnComplete, so code must not rely on
  // that callback for cleanup.
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(ViewFrameworkTest, ControllersAreTickedOnTheShareChainOnlyWhileTheyAskAndAreOpen) {
  UIManager<TipsViewCtrl>::OpenFrom();
  RunFrames(2);
  EXPECT_EQ(g.ticks, 0);  // NeedUpdate is set by OpenSuccess
  Arrive();
  RunFrames(4, 25);
  // Four frames run, but only three ticks are required, which leaves room for the frame in which
  // ticking starts.
  EXPECT_GE(g.ticks, 3);
  // A mean near 25 for frames of 25 ms shows that CtrlUpdate gets milliseconds, not seconds.
  EXPECT_NEAR(g.tickedMs / g.ticks, 25, 1);
  UIManager<TipsViewCtrl>::CloseFrom();  // clears NeedUpdate
  int t = g.ticks;
  RunFrames(3);
  EXPECT_EQ(g.ticks, t);
  // The registry keeps its own place on the tick chain even when no controller asks for ticks. The
  // choice is made per controller on each pass.
  EXPECT_TRUE(UIManager<TipsViewCtrl>::Instance().tickRegistered());
}

TEST_F(ViewFrameworkTest, AViewUnderALaterRootTakesThePointerFirst) {
  // A full-screen cover under FirstUIRoot, drawn below the panel on TripleUIRoot.
  GameObject* cover = Child(CommonRoot::FirstUIRoot->gameObject(), "Raycast", {0, 0}, {1080, 1920});
  // An image with zero alpha draws nothing but still catches the pointer, as the second tap shows.
  cover->AddComponent<tt::Image>()->setAlpha(0);
  auto* listener = M_EventTriggerListener::Get(cover);
  int downs = 0;
  listener->onDown = [&](tt::PointerEventData&) { ++downs; };
  UIManager<TipsViewCtrl>::OpenFrom();
  Arrive();
  input.Tap(CloseButton());
  RunFrames(3);
  EXPECT_EQ(g.closeMsgs, 1);
  // The panel's button consumed the tap, so it was not passed on to the cover beneath.
  EXPECT_EQ(downs, 0);
  input.Tap(CloseButton());  // the panel is closed now: the cover gets it
  RunFrames(3);
  EXPECT_EQ(downs, 1);
}

TEST_F(ViewFrameworkTest, AControllerWithoutAViewClassLogsAndStaysHarmless) {
  UIManager<GoalsLandViewCtrl>::OpenFrom();
  EXPECT_TRUE(log.Contains("GoalsLandView"));
  ASSERT_NE(UIManager<GoalsLandViewCtrl>::ViewCtrl(), nullptr);
  // The controller exists without a view, so the close and dispose calls below also check that a
  // null View is tolerated.
  EXPECT_EQ(UIManager<GoalsLandViewCtrl>::ViewCtrl()->View, nullptr);
  UIManager<GoalsLandViewCtrl>::CloseFrom();
  UIManager<GoalsLandViewCtrl>::DisposeFrom();
  EXPECT_EQ(UIManager<GoalsLandViewCtrl>::ViewCtrl(), nullptr);
}

TEST_F(ViewFrameworkTest, MButtonPassesItsPayload) {
  GameObject* b = Child(CommonRoot::FirstUIRoot->gameObject(), "btn", {0, 0}, {100, 100});
  b->AddComponent<tt::Image>();
  // The wrapper stores the payload once, and each callback receives it on a click.
  M_Button mb(b->AddComponent<tt::Button>(), 13002);
  int got = 0;
  mb.AddClick([&](int v) { got = v; });
  input.Tap({540, 960});
  RunFrames(3);
  EXPECT_EQ(got, 13002);
}

TEST_F(ViewFrameworkTest, BannedScrollRectIgnoresDragsAndTakesOverCodePositions) {
  GameObject* sv = Child(CommonRoot::FirstUIRoot->gameObject(), "Scroll View", {0, 0}, {400, 400});
  sv->AddComponent<tt::Image>();
  GameObject* content = Child(sv, "Content", {0, 0}, {400, 4000});
  // Anchored to the top edge with a top pivot, the content takes its parent's width of 400 and is
  // 4000 high. It can scroll 4000 - 400 = 3600, so the final position of 2548 is within range and
  // no edge limit affects it.
  RT(content)->setAnchors({0, 1}, {1, 1});
  RT(content)->setPivot({0.5f, 1});
  RT(content)->setSizeDelta({0, 4000});
  RT(content)->setAnchoredPosition({0, 0});
  auto* sr = sv->AddComponent<M_ScrollRect>();
  sr->content = RT(content);
  sr->SetBanDrag(true);
  input.Drag({540, 960}, {540, 1160}, 4);
  // Enough frames for the whole banned drag to finish, so none of it runs into the second drag.
  RunFrames(7);
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition().y, 0);
  sr->SetBanDrag(false);
  sr->inertia = false;  // measure the drag alone
  input.Drag({540, 960}, {540, 1160}, 4);
  RunFrames(3);  // mid-drag: the map recycles a segment and shifts the content
  float before = RT(content)->anchoredPosition().y;
  // The shift is added to wherever the drag has got to. If `before` were 50, the content would be
  // set to 2398 and the remaining 150 of the 200 drag would bring it to 2548, so the result does
  // not depend on the frame timing.
  sr->SetPostionUpdate({0, before + 2348});
  RunFrames(4);
  // The drag went on from the shifted place instead of snapping back.
  EXPECT_NEAR(RT(content)->anchoredPosition().y, 2348 + 200, 1);
}

}  // namespace

// ---- through the real asset manager and template loader ----

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Files.h"

namespace {

// Describes the same tree, names and offsets as BuildPanel(), so the "Bg/CloseBtn" path and
// CloseButton() hold for both fixtures.
constexpr const char* kTipsTemplate = R"({
  "name": "TipsView", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Canvas"}, {"type": "M_GraphicRaycaster"}],
  "children": [
    {"name": "Bg", "rect": {"sizeDelta": [600, 400]}, "components": [{"type": "Image", "color": "#202020C0"}],
     "children": [
       {"name": "CloseBtn", "rect": {"anchoredPosition": [200, 100], "sizeDelta": [100, 100]},
        "components": [{"type": "Image"}, {"type": "Button"}]}]}]})";

// Runs the same view and controller on the real loading path, with a temporary folder as the asset
// root.
class ViewTemplateTest : public ViewFrameworkTest {
 protected:
  void SetUp() override {
    ViewFrameworkTest::SetUp();
    // Must follow the base SetUp, which installs the queueing instantiator. Null brings the asset
    // manager back.
    ViewBase::SetInstantiator(nullptr);  // the asset manager this time
    oldRoot = tt::Files::AssetRoot();
    // The process id keeps test processes that run side by side out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("tt_ui_views_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Views");
    // The stream is a temporary that closes at the end of the statement, so the file is completely
    // written before any view loads it.
    std::ofstream(dir / "Views" / "TipsView.prefab") << kTipsTemplate;
    tt::Files::SetAssetRoot(dir.string());
  }
  void TearDown() override {
    // The root is restored before the folder is deleted, so it never points at a folder that is
    // gone.
    tt::Files::SetAssetRoot(oldRoot);
    std::filesystem::remove_all(dir);
    ViewFrameworkTest::TearDown();
  }
  std::filesystem::path dir;
  std::string oldRoot;
};

TEST_F(ViewTemplateTest, AViewLoadsFromItsTemplateAndItsButtonPostsOnce) {
  UIManager<TipsViewCtrl>::OpenFrom();
  UIManager<TipsViewCtrl>::OpenFrom();
  // Nobody calls Arrive() here: the real load completes over these frames.
  RunFrames(3);
  ASSERT_NE(View(), nullptr);
  ASSERT_EQ(View()->m_UIState, ViewBase::UIState::Opened) << (log.Lines().empty() ? "" : log.Lines().back().text);
  EXPECT_EQ(g.opens, 1);
  EXPECT_TRUE(View()->raycaster);
  input.Tap(CloseButton());
  RunFrames(3);
  EXPECT_EQ(g.closeMsgs, 1);
  EXPECT_EQ(View()->m_UIState, ViewBase::UIState::Closed);
  // Disposal drops the controller's reference, so this copy is needed to check afterwards that the
  // instance was released.
  std::shared_ptr<ViewBase> v = Ctrl()->View;
  UIManager<TipsViewCtrl>::DisposeFrom();
  RunFrames(2);
  EXPECT_FALSE(v->_ui);  // released
}

// The load cannot be called back once started, so the view remembers the disposal in its state and
// releases the instance when it arrives.
TEST_F(ViewTemplateTest, DisposedWhileLoadingTheArrivingInstanceIsReleased) {
  UIManager<TipsViewCtrl>::OpenFrom();
  std::shared_ptr<ViewBase> v = Ctrl()->View;
  UIManager<TipsViewCtrl>::DisposeFrom();
  RunFrames(4);
  // ForceDispose is the final state, which shows that the late arrival neither opened nor closed
  // the view.
  EXPECT_EQ(v->m_UIState, ViewBase::UIState::ForceDispose);
  EXPECT_TRUE(log.Contains(" Dispose"));
  EXPECT_EQ(CommonRoot::TripleUIRoot->childCount(), 0);
  EXPECT_EQ(g.opens, 0);
}

}  // namespace
