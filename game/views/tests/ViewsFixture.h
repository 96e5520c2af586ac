#pragma once
// Headless panels: the real templates and atlases from the asset folder, a canvas
// with the three layer roots, scripted touches, a level logic, and stand-ins for
// the game state and the rest of the game the panels talk to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/messages/MessageCtrl.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/time/TimeMgr.h"
#include "Frame/ui/UIManager.h"
#include "Frame/ui/widgets/M_Widgets.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UINode.h"
#include "game/context/tests/StandInContext.h"
#include "game/hub/PrepareLogic.h"
#include "game/link/Link.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/StrengthLogic.h"
#include "game/rules/SystemDataMgr.h"
#include "game/rules/TScoreStarMgr.h"
#include "game/views/Link.h"
#include "game/views/MainView.h"
#include "services/server/LogDataTool.h"
#include "testkit/TestKit.h"

namespace game {

namespace views_test {

// Counts the messages of some ids that reach the bus.
class MessageSpy : public IEventLister {
 public:
  // The ids are stored before registering, as the bus may ask for msgIds() right away.
  explicit MessageSpy(std::vector<uint16_t> ids) : ids_(std::move(ids)) { RegistEventListen(this); }
  ~MessageSpy() override {
    // A spy can outlive the bus, and then there is nothing left to unregister from.
    if (MessageCtrl::Exists()) UnRegistEventListen(this);
  }
  std::vector<uint16_t> msgIds() const override { return ids_; }
  void ProcessEvent(const MessageBody& m) override { seen.push_back(m.msgId); }
  // Repeats count: an id sent twice gives 2.
  int Count(uint16_t id) const {
    int n = 0;
    for (uint16_t s : seen) n += s == id;
    return n;
  }
  std::vector<uint16_t> seen;

 private:
  std::vector<uint16_t> ids_;
};

// The game state the test sets, and the requests of the panels as lines.
class RecordedGame : public IPlayState, public IFlowRequests, public IBoardControl {
 public:
  explicit RecordedGame(std::vector<std::string>& calls) : calls_(calls) {}
  // The state is compared as text, so at most one of these three holds, and with another value
  // such as "Build" none does.
  bool IsRunning() const override { return state == "Running"; }
  bool IsGameWin() const override { return state == "GameWin"; }
  bool IsGameOver() const override { return state == "GameOver"; }
  void EnterLastStep() override { calls_.push_back("LastStep"); }
  void ToRunning() override { calls_.push_back("Running"); }
  void ToGameFail() override { calls_.push_back("GameFail"); }
  void ToLoading() override { calls_.push_back("Loading"); }
  void ToBuild(int32_t i, bool back) override {
    // Building 2 with `back` set gives "Build 2 true".
    calls_.push_back("Build " + std::to_string(i) + (back ? " true" : " false"));
  }
  void ResetAllEntity() override { calls_.push_back("ResetAllEntity"); }
  void SetControlBuild(bool) override {}
  void ClosBuildLogic() override { calls_.push_back("ClosBuildLogic"); }
  std::string state = "Running";

 private:
  // Refers to the fixture's own list, which must outlive this object.
  std::vector<std::string>& calls_;
};

class ViewsTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    tt::EventSystem::Install();
    LinkModules();
    LinkViews();
    // The context is still empty here and is filled at the end of SetUp, so no panel may open
    // before that.
    BindPanels(context);
    tt::GameObject* main = tt::GameObject::Create("MainScript");
    main->AddComponent<Utils::Time::TimeMgr>();
    tt::GameObject* canvas = tt::CreateUINode("Canvas");
    auto* c = canvas->AddComponent<tt::Canvas>();
    c->renderMode = tt::RenderMode::ScreenSpaceOverlay;
    c->UpdatePlacement();
    CommonRoot::CanvasRoot = canvas->transform();
    CommonRoot::CanvasRectTran = static_cast<tt::RectTransform*>(canvas->transform());
    for (const char* name : {"FirstUIRoot", "SecondUIRoot", "TripleUIRoot"}) {
      tt::GameObject* r = tt::CreateUINode(name);
      r->transform()->SetParent(canvas->transform(), false);
      auto* rt = static_cast<tt::RectTransform*>(r->transform());
      // Anchors in opposite corners and no extra size stretch each layer over the whole canvas.
      rt->setAnchors({0, 0}, {1, 1});
      rt->setSizeDelta({0, 0});
      std::string n = name;
      (n == "FirstUIRoot" ? CommonRoot::FirstUIRoot : n == "SecondUIRoot" ? CommonRoot::SecondUIRoot
                                                                           : CommonRoot::TripleUIRoot) = r->transform();
    }
    // Shares of the three-star score: with m_ThreeStarGrade at 1000, stars fall at 300, 600 and
    // 1000 points.
    auto stars = std::make_shared<TXTData::TScoreStar>();
    stars->ID = 1;
    stars->OneStar = 0.3f;
    stars->TwoStar = 0.6f;
    stars->ThreeStar = 1.0f;
    TScoreStarMgr::Instance().m_TScoreStar = stars;
    level = std::make_unique<LevelLogic>(context);
    // One object serves all three interfaces, so their requests land in one list in the order they
    // were made.
    context.play = &world;
    context.flow = &world;
    context.board = &world;
    level->ProvideTo(context);
    prepare.ProvideTo(context);
    context.hearts = &hearts;
    stand.FillRest(context);
  }
  // Whole lines must match: "Build 2" does not count "Build 2 true".
  int Count(const std::string& call) const {
    int n = 0;
    for (auto& c : calls) n += c == call;
    return n;
  }
  // Server records of `cmd` the panels queued ("Req_PropWar", ...).
  static int Records(const char* cmd) {
    int n = 0;
    for (const auto& r : LogDataTool::GetPosDatas().Datas) n += r.cmd == cmd;
    return n;
  }
  // Screen centre of the node at `path` below a view's root.
  static tt::Vector2 At(ViewBase* v, const std::string& path) {
    tt::Transform* t = v->FindNode(path);
    auto* rt = dynamic_cast<tt::RectTransform*>(t);
    // A missing node and a node without a rect both end here. The failure is recorded but does not
    // stop the test, which goes on with point (0, 0).
    if (!rt) {
      ADD_FAILURE() << "no node " << path;
      return {};
    }
    tt::Vector3 c[4];
    rt->GetWorldCorners(c);
    // Corners 0 and 2 lie diagonally opposite, so their average is the centre.
    tt::Vector3 mid = (c[0] + c[2]) * 0.5f;
    // No camera is passed because the canvas is a screen-space overlay.
    return tt::RectTransformUtility::WorldToScreenPoint(nullptr, mid);
  }
  // The position is read at the moment of the tap, so let a moving panel settle first.
  void Tap(ViewBase* v, const std::string& path, int frames = 3) {
    input.Tap(At(v, path));
    RunFrames(frames);
  }
  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> out;
    for (auto& l : log.Lines())
      if (l.level == tt::LogLevel::Error) out.push_back(l.text);
    return out;
  }

  // Members are constructed in this order and destroyed in reverse. `world` refers to `calls`,
  // `state` to `world`, and both `hearts` and `level` take `context`, so each must stay below what
  // it uses.
  std::vector<std::string> calls;
  RecordedGame world{calls};
  std::string& state = world.state;
  game::test::StandInContext stand;
  LevelContext context;
  PrepareLogic prepare;
  StrengthLogic hearts{context};
  std::unique_ptr<LevelLogic> level;
  tt::ScriptedInput input;
};

// In the town, NoReady 3; `OpenMain` opens the main screen and puts its view at hand.
class TownViewsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    auto row = std::make_shared<TXTData::TSystem>();
    row->ID = 1;
    row->NoReady = 3;
    SystemDataMgr::Instance().m_TSystem = row;
    // Neither running, won nor over, as far as the recorder's queries go.
    state = "Build";
  }
  // Needs the town state from SetUp. A failed assertion returns from here only, leaving `v` null
  // for the caller.
  void OpenMain() {
    UIManager<MainViewCtrl>::OpenFrom({false});
    RunFrames(3);
    v = UIManager<MainViewCtrl>::ViewCtrl()->_View();
    ASSERT_NE(v, nullptr);
  }
  MainView* v = nullptr;
};

// The main screen open over the town.
class MainScreenViewsTest : public TownViewsTest {
 protected:
  void SetUp() override {
    TownViewsTest::SetUp();
    OpenMain();
  }
};

}  // namespace views_test

}  // namespace game
