// The bridge to the plug-in: calls out with their arguments, answers back through
// the real queue and dispatcher to the managers' events.
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "services/publisher/AdsManager.h"
#include "services/publisher/AppUserManager.h"
#include "services/publisher/IAPManager.h"
#include "services/publisher/ReportManager.h"
#include "services/publisher/SDKCallbackQueue.h"
#include "services/publisher/TimeModule.h"
#include "services/publisher/tests/PublisherFixture.h"

using namespace TavroSDK;

namespace {

// Every event of the three managers, written down as "Event(arg,arg)".
class BridgeTest : public PublisherTest {
 protected:
  // The base SetUp must come first: it installs the plug-in and creates the managers whose
  // instances are dereferenced here. Each subscription turns an event and its arguments into one
  // string, so a test can compare a whole sequence of events at once.
  void SetUp() override {
    PublisherTest::SetUp();
    // Each handler below takes its own copy of this lambda, which holds only `this`. The handlers
    // may therefore outlive SetUp, but not the fixture.
    auto note = [this](std::string what) { journal.push_back(std::move(what)); };
    AdsManager& ads = *AdsManager::Instance();
    ads.VideoPlayOver.Add([note](const std::string& c) { note("VideoPlayOver(" + c + ")"); });
    ads.AdsCallBack.Add([note](const std::string& c, EAdsCallBack k) {
      note("AdsCallBack(" + c + "," + EAdsCallBackName(k) + ")");
    });
    ads.BackPressed.Add([note](const std::string& c) { note("BackPressed(" + c + ")"); });
    IAPManager& iap = *IAPManager::Instance();
    iap.OnPurchaseSucceedCall.Add([note](const std::string& o, const std::string& p) { note("Succeed(" + o + "," + p + ")"); });
    iap.OnPurchaseFailedCall.Add([note](const std::string& m, const std::string& p) { note("Failed(" + m + "," + p + ")"); });
    iap.NotifyResultSucceed.Add([note] { note("NotifySucceed()"); });
    // All three arguments are written out, so a swapped order shows. An answer with errorCode E9
    // and errorMsg late is expected as NotifyFailed(late,E9,late): the message comes both first
    // and last.
    iap.NotifyResultFailed.Add([note](const std::string& a, const std::string& b, const std::string& c) {
      note("NotifyFailed(" + a + "," + b + "," + c + ")");
    });
    AppUserManager& user = *AppUserManager::Instance();
    // The four login events carry the answer's raw JSON, which brings its own braces, so no
    // parentheses are added: {"a":1} is noted as LoginSuccess{"a":1}.
    user.LoginSuccessCallback.Add([note](const std::string& d) { note("LoginSuccess" + d); });
    user.LoginFaildCallback.Add([note](const std::string& d) { note("LoginFaild" + d); });
    user.SwitchLoginSuccessCallback.Add([note](const std::string& d) { note("SwitchLoginSuccess" + d); });
    user.SwitchLoginFaildCallback.Add([note](const std::string& d) { note("SwitchLoginFaild" + d); });
  }

  // Sends one answer and runs the frame that delivers it, then returns a copy of what was noted.
  // Only the journal is cleared first: an answer still waiting in the queue is delivered by the
  // same frame and shows up in the result too.
  std::vector<std::string> Answer(const std::string& method, const std::string& data) {
    journal.clear();
    fake->Answer(method, data);
    Frame();
    return journal;
  }

  std::vector<std::string> journal;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(BridgeTest, EveryAnswerReachesItsHandler) {
  // The tail shared by the purchase rows. It starts with a comma and closes the object, so it is
  // valid only after an opening such as {"code":"0".
  const std::string pay = R"(,"tavroOrderNo":"T-7","prodId":"gold_60","errorCode":"E1","errorMsg":"declined"})";
  // Each row is a receiver name, the data it gets and the exact events expected. Codes appear both
  // as strings and as numbers, since 0 and "0" must lead to the same event. An empty list means
  // the answer is accepted but raises nothing.
  const struct {
    const char* method;
    std::string data;
    Events raised;
  } cases[] = {
      {"onVideoRewardedCallback", R"({"code":"0"})", {"VideoPlayOver(0)"}},
      {"onVideoRewardedCallback", R"({"code":0})", {"VideoPlayOver(0)"}},
      {"onVideoRewardedCallbackIOS", R"({"code":-1})", {"VideoPlayOver(-1)"}},
      {"onSplashShowCallback", R"({"code":"0"})", {"AdsCallBack(0,onSplashShowCallback)"}},
      {"onSplashCloseCallback", R"({"code":"0"})", {"AdsCallBack(0,onSplashCloseCallback)"}},
      {"onSplashClickCallback", R"({"code":"0"})", {"AdsCallBack(0,onSplashClickCallback)"}},
      {"onBannerShowCallback", R"({"code":"0"})", {"AdsCallBack(0,onBannerShowCallback)"}},
      {"onBannerCloseCallback", R"({"code":"0"})", {"AdsCallBack(0,onBannerCloseCallback)"}},
      {"onBannerClickCallback", R"({"code":"0"})", {"AdsCallBack(0,onBannerClickCallback)"}},
      {"onInterstitialShowCallback", R"({"code":"0"})", {"AdsCallBack(0,onInterstitialShowCallback)"}},
      {"onInterstitialCloseCallback", R"({"code":"-1"})", {"AdsCallBack(-1,onInterstitialCloseCallback)"}},
      {"onInterstitialClickCallback", R"({"code":"0"})", {"AdsCallBack(0,onInterstitialClickCallback)"}},
      {"onBackPressedCallback", R"({"code":"1"})", {"BackPressed(1)"}},
      {"onBackPressedCallbackIOS", R"({"code":"1"})", {"BackPressed(1)"}},
      {"onPayCompleteCallback", R"({"code":"0")" + pay, {"Succeed(T-7,gold_60)"}},
      {"onPayCompleteCallback", R"({"code":-1)" + pay, {"Failed(declined,gold_60)"}},
      {"onPayCompleteCallbackIOS", R"({"code":"-1")" + pay, {"Failed(declined,gold_60)"}},
      {"onPayCompleteCallback", R"({"code":"2")" + pay, {}},  // other codes: nothing
      {"onNotifyResultCallback", R"({"code":"0"})", {"NotifySucceed()"}},
      {"onNotifyResultCallback", R"({"code":"-1","errorCode":"E9","errorMsg":"late"})", {"NotifyFailed(late,E9,late)"}},
      {"onNotifyResultCallbackIOS", R"({"code":0})", {"NotifySucceed()"}},
      {"onNotifyResultCallback", R"({"code":"3"})", {}},
      {"onLoginSuccessCallback", R"({"a":1})", {R"(LoginSuccess{"a":1})"}},
      {"onLoginSuccessCallbackIOS", R"({"a":1})", {R"(LoginSuccess{"a":1})"}},
      {"onLoginFaildCallback", R"({"b":2})", {R"(LoginFaild{"b":2})"}},
      {"onLoginFaildCallbackIOS", R"({"b":2})", {R"(LoginFaild{"b":2})"}},
      {"onSwitchLoginSuccessCallback", R"({"c":3})", {R"(SwitchLoginSuccess{"c":3})"}},
      {"onSwitchLoginSuccessCallbackIOS", R"({"c":3})", {R"(SwitchLoginSuccess{"c":3})"}},
      {"onSwitchLoginFaildCallback", R"({"d":4})", {R"(SwitchLoginFaild{"d":4})"}},
      {"onSwitchLoginFaildCallbackIOS", R"({"d":4})", {R"(SwitchLoginFaild{"d":4})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.data);
    // Whole lists are compared, so an extra or repeated event fails the row just as a lost one
    // does.
    EXPECT_EQ(Answer(c.method, c.data), c.raised);
  }
  // Checked once for all rows: a code without an event, such as "2" for a purchase, is not an
  // error either.
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(BridgeTest, MalformedUnknownAndCodelessAnswersAreDroppedWithAnErrorLine) {
  // The rows fail at different stages. An unknown name is refused whatever its data, and data that
  // isn't a JSON object is refused before a handler can read a code. The last three are valid
  // objects whose code comes out as "": one is empty, one is absent, and one is null, which the
  // parser stores as "".
  const struct {
    const char* method;
    const char* data;
    const char* error;
  } cases[] = {
      {"onEvilCallback", R"({"code":"0"})", "unknown callback [onEvilCallback] dropped"},
      {"AdsCallBack", R"({"code":"0"})", "unknown callback [AdsCallBack] dropped"},  // a real name, not a receiver
      {"onVideoRewardedCallback", "not json", "[onVideoRewardedCallback] dropped: not a JSON object (8 bytes)"},
      {"onPayCompleteCallback", R"([{"code":"0"}])", "[onPayCompleteCallback] dropped: not a JSON object"},
      {"onLoginSuccessCallback", R"("token")", "[onLoginSuccessCallback] dropped: not a JSON object"},
      {"onBackPressedCallback", "", "[onBackPressedCallback] dropped: not a JSON object (0 bytes)"},
      {"onBannerShowCallback", R"({"code":""})", "callback data invalid"},
      {"onNotifyResultCallback", R"({"errorMsg":"x"})", "callback data invalid"},
      {"onVideoRewardedCallback", R"({"code":null})", "callback data invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.data);
    // Several rows expect the same text, "callback data invalid", so a line left by an earlier row
    // would satisfy a later one.
    log.Clear();
    // Both halves matter: the answer raises no event, and it doesn't vanish silently either.
    EXPECT_EQ(Answer(c.method, c.data), Events{});
    EXPECT_TRUE(log.Contains(c.error, tt::LogLevel::Error));
  }
}

TEST_F(BridgeTest, AnswersArriveInOrderNextFrameAndTheQueueIsBounded) {
  // A second listener beside the fixture's own. The journal must still get one entry per answer.
  AdsManager::Instance()->BackPressed.Add([](const std::string&) {});
  // Sends codes 0 to kCapacity + 4. The first kCapacity fill the queue and the last five find it
  // full, so the newest answers are the ones lost.
  for (size_t i = 0; i < SDKCallbackQueue::kCapacity + 5; ++i)
    fake->Answer("onBackPressedCallback", R"({"code":")" + std::to_string(i) + R"("})");
  // The padding alone is kMaxDataBytes long, so the JSON around it takes the whole over the limit.
  // The queue is already full by now, yet this answer must be counted as too long and not as a
  // sixth one that found no room.
  fake->Answer("onBackPressedCallback", R"({"code":"0","pad":")" + std::string(SDKCallbackQueue::kMaxDataBytes, 'x') + R"("})");
  EXPECT_TRUE(journal.empty());  // nothing is delivered inside the sender's call
  // A single frame has to empty the queue, however many answers wait in it.
  Frame();
  // An ASSERT, because front() and back() below need a journal that isn't empty.
  ASSERT_EQ(journal.size(), SDKCallbackQueue::kCapacity);
  EXPECT_EQ(journal.front(), "BackPressed(0)");
  // Codes start at 0, so the last one kept is kCapacity - 1. Together with the front this shows
  // that the oldest answers stay, in the order they were sent.
  EXPECT_EQ(journal.back(), "BackPressed(" + std::to_string(SDKCallbackQueue::kCapacity - 1) + ")");
  EXPECT_TRUE(log.Contains("5 callbacks dropped: the queue was full", tt::LogLevel::Error));
  EXPECT_TRUE(log.Contains("1 callbacks dropped: longer than", tt::LogLevel::Error));
  journal.clear();
  EXPECT_EQ(Answer("onBackPressedCallback", R"({"code":"9"})"), Events{"BackPressed(9)"});  // room again
}

TEST_F(BridgeTest, EveryVideoAnswerEndsTheVideo) {
  // Success, refusal, an object without a code, text that isn't JSON, and an array. The last two
  // never become a dictionary, and the video has to end all the same.
  const struct {
    const char* method;
    const char* data;
  } answers[] = {
      {"onVideoRewardedCallback", R"({"code":"0"})"},  {"onVideoRewardedCallback", R"({"code":"-1"})"},
      {"onVideoRewardedCallbackIOS", R"({"code":"-1"})"}, {"onVideoRewardedCallback", "{}"},
      {"onVideoRewardedCallback", "garbage"},          {"onVideoRewardedCallbackIOS", "[]"},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(std::string(a.method) + " " + a.data);
    AdsManager::ShowVideoAds("Pig");
    // Shows that the flag was really raised in this round. Without it, the check after the answer
    // would also pass if ShowVideoAds did nothing.
    EXPECT_TRUE(TimeModule::IsLookVideo);
    Answer(a.method, a.data);
    EXPECT_FALSE(TimeModule::IsLookVideo);
  }
  // One request per round, six in all: a round must not be kept from asking by the one before it.
  EXPECT_EQ(fake->CallsOf("playVideoAds").size(), std::size(answers));
}

TEST_F(BridgeTest, AVideoThatCannotBeAskedForEndsAtOnce) {
  // A factory that yields no plug-in, as when the platform object can't be created. It takes the
  // place of the recording one, so `fake` plays no part in this test.
  TavroSDKPlug::SetFactory([](ITavroCallbackSink&) { return std::unique_ptr<ITavroSDKPlug>(); });
  AdsManager::ShowVideoAds("Pig");
  // Checked without running a frame: no plug-in means no answer will ever come, so the flag must
  // be down by the time ShowVideoAds returns.
  EXPECT_FALSE(TimeModule::IsLookVideo);
  AdsManager::InitAdsSdk(true, false, true, true);
  EXPECT_TRUE(log.Contains("初始化安卓对象[com.tavrosdk.plug.marlet.TavroSDKPlug]失败", tt::LogLevel::Error));
  EXPECT_EQ(AppUserManager::CheckSensitiveWord("x"), "");  // no plug-in: every answer is empty
}

TEST_F(BridgeTest, CallsReachThePlugInWithTheirArguments) {
  using Args = std::vector<std::string>;
  // The lambdas capture nothing, which lets them convert to the plain function pointer stored
  // here. A row that needs a local variable would not compile.
  const struct {
    void (*call)();
    const char* method;
    // Arguments are compared in the text form the fake records: 45 is "45" and true is "true". The
    // two ShowInters rows share a method name and differ only here, by no argument or the slot.
    Args args;
  } cases[] = {
      {[] { AdsManager::InitAdsSdk(true, false, true, false); }, "initTavroSDK", {"true", "false", "true", "false"}},
      {[] { AdsManager::OnBackPressed(); }, "onBackPressed", {}},
      {[] { AdsManager::JumpToPrivacyPolicyView(); }, "jumpToPrivacyPolicyView", {}},
      {[] { AdsManager::JumpToUserAgreementView(); }, "jumpToUserAgreementView", {}},
      {[] { AdsManager::ShowBanner(1); }, "showBanner", {"1"}},
      {[] { AdsManager::HideBanner(); }, "hideBanner", {}},
      {[] { AdsManager::ShowInters(); }, "showInters", {}},
      {[] { AdsManager::ShowInters("slot-2"); }, "showInters", {"slot-2"}},
      {[] { AdsManager::SetTimeInterval(45); }, "setTimeInterval", {"45"}},
      {[] { AppUserManager::Login(); }, "login", {}},
      {[] { AppUserManager::SwitchLogin(); }, "switchLogin", {}},
      {[] { AppUserManager::OverrideUserInfo(); }, "overrideUserInfo", {}},
      {[] { AppUserManager::ShowGDPRDialogInGame(); }, "showGDPRDialogInGame", {}},
      {[] { AppUserManager::JumpLeisureSubject(); }, "jumpLeisureSubject", {}},
      {[] { AppUserManager::GoEvaluate(); }, "goEvaluate", {}},
      {[] { AppUserManager::GoFeedBack(); }, "goFeedBack", {}},
      {[] { AppUserManager::OnEvent("e", "l", 3); }, "onEvent", {"e", "l", "3"}},
      {[] { AppUserManager::OnEventOnlyOnce("e", "l", 1); }, "onEventOnlyOnce", {"e", "l", "1"}},
      {[] { AppUserManager::OnDuration("e", "l", 30000); }, "onDuration", {"e", "l", "30000"}},
      {[] { AppUserManager::OnNewEvent("k", "{}"); }, "onNewEvent", {"k", "{}"}},
      {[] { AppUserManager::OnNewEventOnlyOnce("k", "{}"); }, "onNewEventOnlyOnce", {"k", "{}"}},
      {[] { IAPManager::BuyProduct("gold_60", "ext"); }, "buyProduct", {"gold_60", "ext"}},
      {[] { IAPManager::NotifyProductResult("T-7"); }, "notifyProductResult", {"T-7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // Starting from an empty list makes calls[0] this row's call, and lets the size check catch a
    // second call made along the way.
    fake->calls.clear();
    c.call();
    // An ASSERT, since calls[0] must not be read from an empty list.
    ASSERT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(fake->calls[0].method, c.method);
    EXPECT_EQ(fake->calls[0].args, c.args);
  }

  // Each value differs from the fake's default (false, false, "", 1 and 0), so a getter that
  // returned a fixed default instead of asking the plug-in would fail.
  fake->videoReady = true;
  fake->eea = true;
  fake->onlineParam = "on";
  fake->organic = 0;
  fake->abChannel = 4;
  EXPECT_EQ(AdsManager::GetAppChannel(), "test-channel");
  EXPECT_EQ(AdsManager::GetGameBanhao(), "licence");
  EXPECT_TRUE(AdsManager::IsVideoReady());
  EXPECT_TRUE(AppUserManager::IsLocationInEea());
  EXPECT_EQ(AppUserManager::GetLoginUserInfo(), R"({"openId":"u"})");
  EXPECT_EQ(AppUserManager::CheckSensitiveWord("hello"), "hello");
  EXPECT_EQ(AppUserManager::GetOnlineParamByKey("switch"), "on");
  // The fake gives the same value for any key, so the recorded argument is what proves that the
  // key was passed on.
  EXPECT_EQ(fake->CallsOf("getOnlineParamByKey")[0].args, Args{"switch"});
  EXPECT_EQ(AppUserManager::GetOrganicInstall(), 0);
  EXPECT_EQ(AppUserManager::GetABChannelId(), 4);
}

TEST_F(BridgeTest, NoSecretOrPersonalDataReachesTheLog) {
  // Each string is planted below in at least one setting, argument or answer, then searched for in
  // every log line. A new entry tests nothing until it is planted too.
  const std::vector<std::string> secrets = {"APPKEY-5f2c9a", "TOKEN-77ab", "13800138000", "alice@example.com",
                                            "AUTH-991", "Alice Zhang"};
  // Set before InitAdsSdk runs, so the key is already there if the initialisation reads it.
  tt::Settings::Set("publisher.appKey", secrets[0]);
  fake->userInfo = R"({"openId":"u1","nickName":"Alice Zhang","phone":"13800138000","email":"alice@example.com"})";
  const std::string login = R"({"code":"0","token":"TOKEN-77ab","nickName":"Alice Zhang","phone":"13800138000"})";
  const std::string pay =
      R"({"code":"0","tavroOrderNo":"T-1","prodId":"gold_60","token":"TOKEN-77ab","authorization":"Bearer AUTH-991"})";

  AdsManager::InitAdsSdk(true, true, true, true);
  AppUserManager::Login();
  fake->Answer("onLoginSuccessCallback", login);
  fake->Answer("onSwitchLoginFaildCallbackIOS", R"({"code":"-1","authorization":"Bearer AUTH-991"})");
  // Takes the refusal path, where the data is not JSON and has no keys to list. The error line
  // must get by without quoting it.
  fake->Answer("onLoginSuccessCallback", "TOKEN-77ab, not JSON");
  // The caller still receives the personal data whole; only the log has to do without it.
  EXPECT_EQ(AppUserManager::GetLoginUserInfo(), fake->userInfo);
  IAPManager::BuyProduct("gold_60", R"({"token":"TOKEN-77ab"})");
  fake->Answer("onPayCompleteCallback", pay);
  // The address sits inside a free-text message, so hiding particular keys would not be enough to
  // keep it out.
  fake->Answer("onNotifyResultCallback", R"({"code":"-1","errorCode":"E","errorMsg":"no order for alice@example.com"})");
  AdsManager::ShowVideoAds("Pig");
  fake->Answer("onVideoRewardedCallback", R"({"code":"0","token":"TOKEN-77ab"})");
  fake->Answer("onBannerShowCallback", R"({"code":"0","authorization":"AUTH-991"})");
  Frame();

  // Seven answers were sent and one was malformed, which leaves six events. Were they not
  // delivered, the search below would have little to look through.
  EXPECT_EQ(journal.size(), 6u);  // every answer but the malformed one arrived
  // This and the next check show that parsing was logged at all, as an empty log would pass the
  // search. Only the length stands for the data here.
  EXPECT_TRUE(log.Contains("get callback data: onLoginSuccessCallback (" + std::to_string(login.size()) + " bytes)"));
  // The keys come in alphabetical order because CallbackDic is a std::map; the answer itself
  // starts with code.
  EXPECT_TRUE(log.Contains("解析的dic为:{authorization, code, prodId, tavroOrderNo, token}"));
  for (const tt::LogLine& line : log.Lines())
    for (const std::string& secret : secrets) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

TEST_F(BridgeTest, InitSDKKeepsOneOfEachManagerAndReusesTheReportManager) {
  // Boot attaches the process's ReportManager elsewhere first.
  tt::ProcessState::Reset();
  // The process has just been started over, so the directory, plug-in and managers are set up
  // again. The fixture's `fake` belonged to the old state and must not be used from here on.
  tt::Files::SetDataDir(DataDir());
  TavroSDK::test::RecordingTavroSDKPlug::Install();
  tt::GameObject* main = tt::GameObject::Create("MainScript");
  // Attached before InitSDK, which then has to find a ReportManager in place and leave it alone.
  auto* reports = main->AddComponent<ReportManager>();
  TavroSDKManager::InitSDK();
  // The repeated call must add nothing. The component count below would show a duplicate.
  TavroSDKManager::InitSDK();
  tt::GameObject* root = tt::GameObject::Find(TavroSDKManager::adsObjName);
  // An ASSERT, because root is dereferenced right after.
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetComponent<ReportManager>(), nullptr);
  EXPECT_EQ(ReportManager::Instance(), reports);
  std::vector<tt::Component*> managers;
  root->GetComponents(managers);
  // An exact count, so both a missing manager and one added twice fail.
  EXPECT_EQ(managers.size(), 4u);  // the transform, ads, purchases, user
  EXPECT_NE(AdsManager::Instance(), nullptr);
  EXPECT_TRUE(tt::World::Get().IsKeptAcrossLoads(root));

  // A second one placed by hand does not take over.
  root->AddComponent<ReportManager>();
  // The first instance stays in charge even though the newcomer sits on the bridge's own object.
  EXPECT_EQ(ReportManager::Instance(), reports);
}
