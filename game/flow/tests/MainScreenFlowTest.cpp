// The main screen across launches: the sound switch a player set is what the next
// launch starts with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Frame/audio/AudioMgr.h"
#include "Frame/audio/MusicMgr.h"
#include "Frame/messages/MessageCtrl.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/store/SaveAll.h"
#include "Frame/ui/UIManager.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/RemoteDebugSwitch.h"
#include "game/flow/tests/FlowFixture.h"
#include "game/views/ADSMgr.h"
#include "game/views/MainView.h"
#include "game/views/tests/ScriptedAds.h"

namespace game {
namespace {

class MainScreenFlowTest : public FlowTest {
 protected:
  // Runs frames until the main screen's model is ready or the 5000 runs out, then returns whatever
  // view the controller has. Null means there is no controller or no view yet, so callers assert
  // on it first.
  MainView* MainScreen() {
    RunUntil(
        [] {
          auto* c = UIManager<MainViewCtrl>::ViewCtrl();
          return c && c->ModelReady();
        },
        5000);
    auto* c = UIManager<MainViewCtrl>::ViewCtrl();
    return c ? c->_View() : nullptr;
  }
};

TEST_F(MainScreenFlowTest, TheSoundSwitchIsRememberedAcrossALaunch) {
  // The process id in the name keeps test processes running side by side out of each other's
  // saves.
  const auto dir = std::filesystem::temp_directory_path() / ("tt_main_sound_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  JUserDataMgr::Instance().Data().Level = 3;
  JUserDataMgr::Instance().dataChange = true;
  JUserDataMgr::Instance().WriteData();
  Boot();
  MainView* v = MainScreen();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(JSoundsDataMgr::Instance().GetAudioSwitch());
  // The switch is asserted on just before, so this single click must turn it off.
  MessageSend::Send(MainMes::setPanelClick);
  RunFrames(2);
  ASSERT_FALSE(JSoundsDataMgr::Instance().GetAudioSwitch());
  SaveAll::OnPause();  // what closing the window does

  // Drops the state held in memory to stand for a new process; the second Boot then has only the
  // saved prefs to learn the switch from. The save above has to come first.
  tt::ProcessState::Reset();
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  Boot();
  v = MainScreen();
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(JSoundsDataMgr::Instance().GetAudioSwitch());
  EXPECT_FALSE(JSoundsDataMgr::Instance().GetMusicSwitch());
  EXPECT_FALSE(AudioMgr::Instance().Open);
  EXPECT_FALSE(MusicMgr::Instance().Open);
  EXPECT_FALSE(v->soundOpen->gameObject()->activeSelf());
  EXPECT_TRUE(v->soundClose->gameObject()->activeSelf());
  tt::Prefs::Close();
  std::filesystem::remove_all(dir);
}

TEST_F(MainScreenFlowTest, TheRemoteLogSwitchSwitchesTheAdSdkLogToo) {
  auto scripted = std::make_unique<test::ScriptedAds>();
  // Ownership moves into ADSMgr below, so this plain pointer is how the test still reads debugLog.
  test::ScriptedAds* ads = scripted.get();
  ADSMgr::Instance().SetMediation(std::move(scripted));
  ADSMgr::Instance().InitSDK();
  EXPECT_FALSE(ads->debugLog) << "off unless asked for";
  DebugSwitch flags;
  // Stays true for both Apply calls, so log is the one field that differs between them.
  flags.honoured = true;
  flags.log = true;
  RemoteDebugSwitch::Apply(flags);
  EXPECT_TRUE(ads->debugLog);
  flags.log = false;
  RemoteDebugSwitch::Apply(flags);
  EXPECT_FALSE(ads->debugLog);
}

}  // namespace
}  // namespace game
