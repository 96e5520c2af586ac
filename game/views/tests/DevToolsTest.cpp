// The developer tools through touches: the gesture that opens the panel, the
// panel's buttons on the save, the log viewer and the frame-rate overlay.
#include <optional>

#include "Frame/store/JLevelDataMgr.h"
#include "engine/core/Json.h"
#include "engine/core/Settings.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/ScrollRect.h"
#include "game/views/FPSView.h"
#include "game/views/GMCommand.h"
#include "game/views/GMView.h"
#include "game/views/LogView.h"
#include "game/views/tests/ViewsFixture.h"
#include "services/server/NetUrl.h"

namespace game {
namespace views_test {
namespace {

// One drag from press to release in screen pixels, with y growing upwards, and whether the panel
// must be open afterwards.
struct SwipeCase {
  tt::Vector2 from, to;
  bool opens;
  const char* what;
};

// Both limits are inclusive: a drag from x 100 to 200 opens the panel and one to 199 does not, and
// a start at y 1720 counts while 1719 does not. Both ends must lie in the strip, and the direction
// matters.
TEST_F(ViewsTest, TheGestureIsARightSwipeOfAHundredPixelsInTheTopStrip) {
  tt::GameObject::Find("MainScript")->AddComponent<GMCommand>();
  const SwipeCase cases[] = {
      {{100, 1800}, {200, 1800}, true, "100 pixels"},
      {{100, 1800}, {199, 1800}, false, "99 pixels"},
      {{100, 1720}, {300, 1720}, true, "on the strip's lower edge"},
      {{100, 1719}, {300, 1800}, false, "starting below the strip"},
      {{100, 1800}, {300, 1700}, false, "ending below the strip"},
      {{300, 1800}, {100, 1800}, false, "to the left"},
  };
  for (const SwipeCase& c : cases) {
    input.Press(c.from);
    RunFrames(1);
    input.MoveTo(c.to);
    RunFrames(1);
    input.Release(c.to);
    RunFrames(3);
    EXPECT_EQ(UIManager<GMViewCtrl>::ViewCtrl() != nullptr, c.opens) << c.what;
    // Removes the panel a successful swipe opened, because the check above takes any existing
    // controller as a sign that this case's swipe worked.
    UIManager<GMViewCtrl>::DisposeFrom();
    RunFrames(2);
  }
}

// The whole text must be a number of at least 1. Larger levels are lowered to 200, so "500" gives
// 200 without a warning. Everything else gives no level and one warning, including a leading
// space, trailing letters and a number too long for the integer type.
TEST(GMJumpLevelTest, OnlyAWholeNumberFromOneIsALevel) {
  tt::LogCapture log;
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"7", 7},
      {"1", 1},
      {"200", 200},
      {"500", 200},
      {"0", std::nullopt},
      {"-3", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [input, level] : cases) {
    // Without this the count below would include the warnings of earlier cases.
    log.Clear();
    EXPECT_EQ(GMViewCtrl::ParseJumpLevel(input), level) << input;
    EXPECT_EQ(log.Count(tt::LogLevel::Warning), level ? 0 : 1) << input;
  }
}

// Opens the panel before each test, so the tests begin with its buttons ready to tap.
class GMPanelTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    UIManager<GMViewCtrl>::OpenFrom();
    RunFrames(3);
    v = UIManager<GMViewCtrl>::ViewCtrl()->_View();
    ASSERT_NE(v, nullptr);
  }
  // Takes the button's name below the Panel node and goes through a real tap, not a direct call to
  // the controller.
  void Press(const std::string& button) { Tap(v, "Panel/" + button); }
  // What the player store holds now.
  static tt::Json Stored() { return tt::Json::parse(tt::Prefs::GetString(JUserDataMgr::kPath, "{}")); }
  GMView* v = nullptr;
};

// The level goes from 1, where SubLevel stops, to 200 by the clamped jump from "500", then to 199.
// The jump to "-4" is refused and leaves 199. Reading Stored() and not just the manager shows that
// a button also writes the save.
TEST_F(GMPanelTest, TheButtonsChangeTheSavedLevelGoldAndChest) {
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.SetLevel(1);
  Press("SubLevel");
  EXPECT_EQ(user.GetLevel(), 1);
  v->m_InputLevel->setText("500");
  Press("JumpLevel");
  EXPECT_EQ(user.GetLevel(), 200);
  Press("SubLevel");
  EXPECT_EQ(Stored()["Level"], 199);
  v->m_InputLevel->setText("-4");
  Press("JumpLevel");
  EXPECT_EQ(user.GetLevel(), 199);

  // Set directly in the data, so the stored 250 can only come from the button's own write. Gold
  // then runs 250, 150, 50, and the third reduction of 100 is refused as a whole, not cut down to
  // zero.
  user.Data().Gold = 150;
  Press("AddGold");
  EXPECT_EQ(Stored()["Gold"], 250);
  Press("ReduceGold");
  Press("ReduceGold");
  Press("ReduceGold");  // only 50 left: nothing is spent
  EXPECT_EQ(user.GetGoldCount(), 50);
  EXPECT_EQ(Stored()["Gold"], 50);

  // AddBox adds 20 stars, the price of one chest, so 3 becomes 23.
  user.SetTreasureCount(3);
  Press("AddBox");
  EXPECT_EQ(Stored()["Treasure"], 23);
  EXPECT_NE(v->info->text().find("关卡 199"), std::string::npos) << v->info->text();
}

// Expected values come from a default-constructed JUserData, so the test keeps holding if the
// starting level or gold changes.
TEST_F(GMPanelTest, ClearDataStartsTheSaveAndTheServerQueueAfresh) {
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.SetLevel(9);
  user.AddGoldCount(900);
  JLevelDataMgr::Instance().SetOrAddLevel(3, 2);
  // Queues an event and checks that it is there; otherwise the empty queue after the clear would
  // prove nothing.
  LogDataTool::LogEvent(CTSEnum::Req_Login);
  ASSERT_FALSE(LogDataTool::GetPosDatas().Datas.empty());
  Press("ClearData");
  EXPECT_EQ(Stored()["Level"], JUserData{}.Level);
  EXPECT_EQ(user.GetGoldCount(), JUserData{}.Gold);
  EXPECT_EQ(JLevelDataMgr::Instance().GetStarByLevel(3), 0);
  EXPECT_TRUE(LogDataTool::GetPosDatas().Datas.empty());
}

TEST_F(GMPanelTest, TheLogViewerShowsTheNewestLinesAtTheBottom) {
  // Each line carries well over 150 characters so that it wraps. The check for more than 80
  // displayed lines needs these 40 entries to take more than two lines each on average.
  for (int i = 0; i < 40; ++i) Log::Debug("a long line that wraps in the viewer " + std::string(150, 'x'));
  Log::Warning("the last thing that happened");
  Press("OpenLog");
  auto* viewer = UIManager<LogViewCtrl>::ViewCtrl();
  ASSERT_NE(viewer, nullptr);
  LogView* lv = viewer->_View();
  ASSERT_TRUE(lv && lv->lines && lv->scroll);
  const std::string& text = lv->lines->text();
  EXPECT_NE(text.find("[W] the last thing that happened"), std::string::npos);
  // The content holds every wrapped line, and the view shows its end.
  const float textHeight = lv->lines->lines().size() * tt::TextMetrics::LineHeight(lv->lines->fontSize());
  auto* content = dynamic_cast<tt::RectTransform*>(lv->FindNode("Viewport/Content"));
  ASSERT_NE(content, nullptr);
  EXPECT_GE(content->size().y, textHeight);
  EXPECT_GT(lv->lines->lines().size(), 80u);
  // A normalized position of 0 is the bottom of the content, where the newest line stands.
  EXPECT_NEAR(lv->scroll->verticalNormalizedPosition(), 0, 0.01);
  Tap(lv, "Close");
  EXPECT_EQ(UIManager<LogViewCtrl>::ViewCtrl(), nullptr);
  EXPECT_NE(UIManager<GMViewCtrl>::ViewCtrl(), nullptr);
}

TEST_F(GMPanelTest, TheFrameRateOverlayTurnsOnAndOff) {
  Press("FPS");
  auto* overlay = UIManager<FPSViewCtrl>::ViewCtrl();
  ASSERT_NE(overlay, nullptr);
  // Frames of 25 ms make 40 in a second, which is the figure the label must show.
  RunFor(1000, 25);
  auto* label = overlay->_View()->Find<tt::Text>("FPS");
  EXPECT_EQ(label->text(), "FPS: 40");
  Press("FPS");
  EXPECT_EQ(UIManager<FPSViewCtrl>::ViewCtrl(), nullptr);
}

// The second LogSwitch press restores logging, which is a setting of the logger and not of this
// panel.
TEST_F(GMPanelTest, TheSwitchesRouteThePostsAndTheLog) {
  auto* net = v->Find<tt::Text>("Panel/NetDebug/Label");
  EXPECT_EQ(net->text(), "调试服务器：关");
  Press("NetDebug");
  EXPECT_TRUE(NetUrl::DebugModel());
  EXPECT_EQ(net->text(), "调试服务器：开");
  Press("LogSwitch");
  EXPECT_FALSE(tt::Logger::Enabled());
  EXPECT_EQ(v->Find<tt::Text>("Panel/LogSwitch/Label")->text(), "日志：关");
  Press("LogSwitch");
  EXPECT_TRUE(tt::Logger::Enabled());
}

TEST_F(GMPanelTest, TheVideoButtonSaysWhetherAnAdIsReady) {
  Press("Video");
  EXPECT_TRUE(log.Contains(" 激励广告 还未加载成功 "));
  // Changed while the panel stays open: the next press must report the new state, so readiness has
  // to be looked up at the press and not once at opening.
  tt::Settings::Set("publisher.desktop.videoReady", "true");
  Press("Video");
  EXPECT_TRUE(log.Contains(" 激励广告 加载成功 "));
  Press("Screen");
  EXPECT_TRUE(log.Contains(" 插屏广告 加载成功 "));
  Press("Close");
  EXPECT_EQ(UIManager<GMViewCtrl>::ViewCtrl(), nullptr);
}

}  // namespace
}  // namespace views_test
}  // namespace game
