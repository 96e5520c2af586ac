// The desktop plug-in: how it answers, and the event log it keeps.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "services/publisher/AdsManager.h"
#include "services/publisher/AppUserManager.h"
#include "services/publisher/DesktopTavroSDKPlug.h"
#include "services/publisher/IAPManager.h"
#include "services/publisher/TimeModule.h"
#include "services/publisher/tests/PublisherFixture.h"

using namespace TavroSDK;
namespace fs = std::filesystem;

TEST_F(DesktopPlugTest, AnswersSoEveryFlowCompletes) {
  // The desktop plug-in takes its channel and online parameters from settings. One parameter is a
  // JSON string and the other a JSON boolean, to show that both come back as text.
  tt::Settings::Set("publisher.channel", "itch");
  tt::Settings::Set("publisher.onlineParams", R"({"pigMax":"3000","adsOn":true})");
  // The handlers hold this list by reference, so it must outlive every frame run below.
  std::vector<std::string> seen;
  AppUserManager::Instance()->LoginSuccessCallback.Add([&](const std::string&) { seen.push_back("login"); });
  AdsManager::Instance()->VideoPlayOver.Add([&](const std::string& c) { seen.push_back("video " + c); });
  AdsManager::Instance()->AdsCallBack.Add([&](const std::string& c, EAdsCallBack k) {
    seen.push_back(std::string(EAdsCallBackName(k)) + " " + c);
  });
  IAPManager::Instance()->OnPurchaseFailedCall.Add([&](const std::string&, const std::string& p) { seen.push_back("refused " + p); });
  IAPManager::Instance()->NotifyResultFailed.Add([&](const std::string&, const std::string&, const std::string&) {
    seen.push_back("notify refused");
  });

  AppUserManager::Login();
  EXPECT_FALSE(AdsManager::IsVideoReady());
  AdsManager::ShowVideoAds("Pig");
  AdsManager::ShowInters();
  IAPManager::BuyProduct("gold_60", "");
  IAPManager::NotifyProductResult("T-1");
  // All five requests were made before this frame, so their answers wait together and arrive in
  // the order of the calls.
  Frame();
  // With no video ready the answer is -1, not silence. Interstitial, purchase and notification are
  // refused too, so a game waiting for any of them can go on.
  EXPECT_EQ(seen, (std::vector<std::string>{"login", "video -1", "onInterstitialCloseCallback -1", "refused gold_60",
                                            "notify refused"}));
  // The refused video has ended as well.
  EXPECT_FALSE(TimeModule::IsLookVideo);

  // The same plug-in reported false a moment ago, so the setting has to be read at each call and
  // not kept from the first.
  tt::Settings::Set("publisher.desktop.videoReady", "true");
  EXPECT_TRUE(AdsManager::IsVideoReady());
  AdsManager::ShowVideoAds("Pig");
  Frame();
  // `seen` still holds the five earlier entries, so only the newest is compared.
  EXPECT_EQ(seen.back(), "video 0");

  EXPECT_EQ(AdsManager::GetAppChannel(), "itch");
  EXPECT_EQ(AppUserManager::CheckSensitiveWord("玩家"), "玩家");
  EXPECT_EQ(AppUserManager::GetOnlineParamByKey("pigMax"), "3000");
  EXPECT_EQ(AppUserManager::GetOnlineParamByKey("adsOn"), "true");
  // An unknown key gives "" and, by the count below, no error line.
  EXPECT_EQ(AppUserManager::GetOnlineParamByKey("missing"), "");
  EXPECT_FALSE(AppUserManager::GetLoginUserInfo().empty());
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(DesktopPlugTest, AnalyticsEventsGoToTheEventLogOnceOnlyOnesOncePerInstallation) {
  AppUserManager::OnNewEvent("game_start", R"({"game_name":"G","mode_level":3})");
  AppUserManager::OnEvent("starttimes", "G", 0);
  AppUserManager::OnDuration("playtime", "G", 30000);
  AppUserManager::OnNewEventOnlyOnce("start_first", R"({"game_total":1})");
  AppUserManager::OnEventOnlyOnce("levelFirststarttimes_G", "3", 0);
  AppUserManager::OnEventOnlyOnce("levelFirststarttimes_G", "4", 0);  // another label counts apart
  // A new process on the same installation.
  tt::ProcessState::Reset();
  // Pointing the new process at the same directory is what makes it the same installation: the
  // record of once-only events is found on disk.
  tt::Files::SetDataDir(DataDir());
  AppUserManager::OnNewEventOnlyOnce("start_first", R"({"game_total":1})");
  AppUserManager::OnEventOnlyOnce("levelFirststarttimes_G", "3", 0);
  // Properties that don't parse are still logged, as a string under properties_text, so the event
  // isn't lost.
  AppUserManager::OnNewEvent("start", "not json");

  std::vector<std::string> lines = LogLines(DesktopTavroSDKPlug::kLogFile);
  // Nine calls were made; the two once-only repeats after the restart write nothing, which leaves
  // seven lines.
  ASSERT_EQ(lines.size(), 7u);
  const std::vector<std::string> expected = {
      R"("call":"onNewEvent","event":"game_start","properties":{"game_name":"G","mode_level":3}})",
      R"("call":"onEvent","event":"starttimes","label":"G","count":0})",
      R"("call":"onDuration","event":"playtime","label":"G","ms":30000})",
      R"("call":"onNewEventOnlyOnce","event":"start_first","properties":{"game_total":1}})",
      R"("call":"onEventOnlyOnce","event":"levelFirststarttimes_G","label":"3","count":0})",
      R"("call":"onEventOnlyOnce","event":"levelFirststarttimes_G","label":"4","count":0})",
      R"("call":"onNewEvent","event":"start","properties_text":"not json"})",
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    // rfind from position 0 can match only at the start, so this is a prefix test. The sequence
    // number itself isn't compared.
    EXPECT_EQ(lines[i].rfind("{\"seq\":", 0), 0u) << lines[i];
    // Each expected piece ends with the closing brace, so no field may follow it. What stands
    // between the number and "call" is left open.
    EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
  }
}

TEST_F(DesktopPlugTest, TheEventLogIsBoundedAndRotated) {
  // Three files of 2048 bytes hold 6144 in all. Each event takes over 50 bytes, so the 400 below
  // need more than 20000 and force many rotations.
  tt::Settings::Set("publisher.eventLog.maxBytes", "2048");
  tt::Settings::Set("publisher.eventLog.files", "3");
  for (int i = 0; i < 400; ++i) AppUserManager::OnEvent("e" + std::to_string(i), "label", i);
  std::vector<std::string> files;
  uintmax_t total = 0;
  for (const auto& f : fs::directory_iterator(LogDir())) {
    // The record of once-only events shares the folder but is no part of the rotation, so it is
    // left out of the names and sizes.
    if (f.path().filename() == DesktopTavroSDKPlug::kOnceFile) continue;
    files.push_back(f.path().filename().string());
    EXPECT_LE(f.file_size(), 2048u);
    total += f.file_size();
  }
  // A directory iterator gives no fixed order, so the names are sorted before comparing.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"events.1.jsonl", "events.2.jsonl", "events.jsonl"}));
  EXPECT_LE(total, 3u * 2048u);
  // The newest event is last in the current file; the oldest ones are gone.
  EXPECT_NE(LogLines("events.jsonl").back().find(R"("event":"e399")"), std::string::npos);
  EXPECT_EQ(LogLines("events.2.jsonl").front().find(R"("event":"e0")"), std::string::npos);
  // Rotating again, with its paths and the stream's buffer ready, allocates nothing.
  const std::string id = "a-warm-event-with-a-long-name", label = "label";
  // Counting starts once both strings exist. The 29-character id doesn't fit a usual small-string
  // buffer, so passing a literal would allocate on each call and spoil the count.
  tt::test::AllocationCounter allocs;
  // At over 80 bytes a line, a hundred events pass 2048 several times, so rotation happens while
  // allocations are counted.
  for (int i = 0; i < 100; ++i) AppUserManager::OnEvent(id, label, i);
  EXPECT_EQ(allocs.count(), 0);
  EXPECT_NE(LogLines("events.jsonl").back().find(R"("count":99})"), std::string::npos);
}

TEST_F(DesktopPlugTest, WithoutADataDirectoryNothingIsWritten) {
  tt::Files::SetDataDir("");
  // Set again after the directory, so a plug-in that looks it up when built finds it empty.
  TavroSDKPlug::SetFactory(&TavroSDKPlug::CreatePlatformPlug);
  AppUserManager::OnNewEvent("game_start", "{}");
  AppUserManager::OnNewEventOnlyOnce("start_first", "{}");
  // LogDir comes from the fixture's own path, not the emptied setting, so it still names the
  // scratch folder.
  EXPECT_FALSE(fs::exists(LogDir()));
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}
