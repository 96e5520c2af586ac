// The real-name panel on the main screen, used through taps and typed text: the
// local checks' tips, the checking state while the service answers, and what an
// accepted adult sees next.
#include <filesystem>

#include <unistd.h>

#include "Frame/app/TimestampExt.h"
#include "engine/core/Settings.h"
#include "engine/net/ScriptedServer.h"
#include "engine/net/SelfSigned.h"
#include "engine/prefs/Prefs.h"
#include "game/rules/SystemDataMgr.h"
#include "game/views/MainView.h"
#include "game/views/tests/ViewsFixture.h"
#include "services/identity/RealNameVerify.h"

namespace game {
namespace views_test {
namespace {

// Ends in a slash so that a node name can be appended directly.
constexpr const char* kPanel = "RealNameObj/Panel/";

// The helpers work on the main view in `v`, so a test calls OpenMain before it uses them.
class RealNamePanelTest : public TownViewsTest {
 protected:
  // Typed text goes to the focused field, so the field is tapped first and its focus checked. A
  // failed assertion leaves only this helper and the test goes on. The field is not cleared here.
  void TypeInto(const std::string& field, const std::string& text) {
    Tap(v, std::string(kPanel) + field);
    auto* f = v->Find<tt::InputField>(std::string(kPanel) + field);
    ASSERT_TRUE(f && f->isFocused()) << field;
    input.Type(text);
    RunFrames(1);
  }
  void Submit(const std::string& name, const std::string& number) {
    TypeInto("inputRealName", name);
    TypeInto("inputCardNo", number);
    Tap(v, std::string(kPanel) + "btnRealName");
  }
  // Empty while the background is hidden, even if the text node still holds the last tip.
  std::string Tip() const {
    auto* bg = v->FindNode("TipsParent/TipsBg");
    auto* text = v->Find<tt::Text>("TipsParent/TipsBg/Text");
    return bg && bg->gameObject()->activeSelf() && text ? text->text() : "";
  }
  bool PanelShown() const { return v->FindNode("RealNameObj")->gameObject()->activeSelf(); }
};

TEST_F(RealNamePanelTest, TheDesktopDefaultNeverShowsThePanel) {
  // With no setting made, CountsAsVerified falls back to true, so the panel has no reason to show.
  OpenMain();
  EXPECT_FALSE(PanelShown());
}

struct LocalCase {
  const char* name;
  const char* number;
  const char* tip;
};

TEST_F(RealNamePanelTest, TheLocalChecksAnswerWithTheFirstRuleThatFails) {
  // Has to be set before the main screen opens, since the default counts the player as verified.
  tt::Settings::Set(RealNameVerify::kAssumeVerifiedKey, "false");
  OpenMain();
  ASSERT_TRUE(PanelShown());
  // Each row gets one rule further than the row before. The third number has 17 digits and fails
  // on length; the fourth has 18 but ends in 8 where the check character is 7.
  const LocalCase cases[] = {
      {"", "", "请输入真实姓名"},
      {"张三", "", "请输入身份证号码"},
      {"张三", "32010219880808123", "身份证号码格式错误"},
      {"张三", "320102198808081238", "身份证号码格式错误，请重新输入"},
      // Valid, but this deployment names no service: nothing is sent.
      {"张三", "320102198808081237", RealNameVerify::kTipUnavailable},
  };
  for (const LocalCase& c : cases) {
    // The screen stays open across the rows, so the text of the row before is cleared. An empty
    // value is then simply not typed.
    v->Find<tt::InputField>(std::string(kPanel) + "inputRealName")->setText("");
    v->Find<tt::InputField>(std::string(kPanel) + "inputCardNo")->setText("");
    if (*c.name) TypeInto("inputRealName", c.name);
    if (*c.number) TypeInto("inputCardNo", c.number);
    Tap(v, std::string(kPanel) + "btnRealName");
    EXPECT_EQ(Tip(), c.tip) << c.name << " / " << c.number;
  }
  // Attempts are counted only once a request is about to go out, and the unconfigured last row
  // returns before that.
  EXPECT_EQ(RealNameVerify::Instance().GetRecordCount(), 0);
  RunFor(3000);
  EXPECT_EQ(Tip(), "");  // the toast fades away
  EXPECT_TRUE(PanelShown());
}

TEST_F(RealNamePanelTest, AnAdultIsCheckedWithoutFreezingThenAcceptedAndTheFirstLevelStarts) {
  // The process id keeps the folders of parallel runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("tt-realname-view-" + std::to_string(getpid()));
  tt::TlsFiles tls;
  // The check sends to https addresses only, so the local server needs a certificate;
  // `server.caFile` below makes the client accept it.
  ASSERT_TRUE(tt::WriteSelfSignedCertificate(dir.string(), tls));
  tt::ScriptedServer server(&tls);
  // The reply is held until ReleaseHeld, which gives the test time to look at the checking state.
  // A birthday in 1988 is well past 18 years.
  server.Script(
      {tt::ServedReply::Json(R"({"error_code":0,"result":{"isok":true,"IdCardInfor":{"birthday":"1988-08-08"}}})")
           .Held()});
  tt::Settings::Set(RealNameVerify::kAssumeVerifiedKey, "false");
  // The trailing slash is stripped before the service path is appended.
  tt::Settings::Set(RealNameVerify::kUrlKey, server.Url("/"));
  tt::Settings::Set(RealNameVerify::kAppCodeKey, "0123456789abcdef0123456789abcdef");
  tt::Settings::Set("server.caFile", tls.certFile);
  JUserDataMgr::Instance().SetLevel(1);
  OpenMain();

  Submit("张三", "320102198808081237");
  // Waits for the request to arrive, so the checks below see the state between sending and answer.
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 1; }));
  auto* label = v->Find<tt::Text>(std::string(kPanel) + "btnRealName/Label");
  auto* button = v->Find<tt::Button>(std::string(kPanel) + "btnRealName");
  EXPECT_EQ(label->text(), RealNameView::kChecking);
  EXPECT_FALSE(button->interactable());
  RunFrames(10);  // frames go on while the service thinks
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Count("Loading"), 0);

  server.ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return !PanelShown(); }, 20));
  EXPECT_EQ(v->Find<tt::InputField>(std::string(kPanel) + "inputRealName")->text(), "");
  EXPECT_EQ(v->Find<tt::InputField>(std::string(kPanel) + "inputCardNo")->text(), "");
  EXPECT_EQ(Count("ClosBuildLogic"), 1);
  EXPECT_EQ(Count("Loading"), 1);
  EXPECT_EQ(level->LevelID(), 1);
  // The assume-verified setting is still false, so this stored key alone keeps the panel hidden
  // when the screen is reopened below.
  EXPECT_TRUE(tt::Prefs::HasKey(RealNameVerify::kPrefIsRealName));

  UIManager<MainViewCtrl>::CloseFrom();
  RunFrames(2);
  UIManager<MainViewCtrl>::OpenFrom({false});
  RunFrames(3);
  EXPECT_FALSE(PanelShown());  // never asked again
  // The server stops before the folder with its certificate goes.
  server.Stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace views_test
}  // namespace game
