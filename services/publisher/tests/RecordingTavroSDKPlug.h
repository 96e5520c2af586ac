/*
 * Stands in for the platform's plug-in so that tests can see both directions of the bridge.
 * Outgoing calls end up in `calls` as text, in order, and getters then return whatever the public
 * fields hold at that moment. Nothing is answered by itself: a test calls Answer, which hands the
 * data to the sink, and a later frame delivers it. Install has to run before `fake` can be used.
 */
#pragma once
// A plug-in for tests: records every call (name and arguments as text), answers
// from its public fields, and sends answers the test scripts through the real
// queue. Install() makes it the process's plug-in until ProcessState::Reset.
#include <string>
#include <vector>

#include "services/publisher/TavroSDKPlug.h"

namespace TavroSDK::test {

class RecordingTavroSDKPlug final : public ITavroSDKPlug {
 public:
  struct Call {
    std::string method;
    std::vector<std::string> args;
  };

  // Makes a fresh fake the plug-in and returns it (owned by the process state).
  static RecordingTavroSDKPlug* Install() {
    // Static, so the factory lambda can set it without a capture and may still run after Install
    // has returned.
    static RecordingTavroSDKPlug* current = nullptr;
    // Forgets the fake of an earlier Install, which may be gone by now. If the factory didn't run,
    // the result would be null and not a stale pointer.
    current = nullptr;
    TavroSDKPlug::SetFactory([](ITavroCallbackSink& answers) {
      auto p = std::make_unique<RecordingTavroSDKPlug>(answers);
      // The typed pointer is taken before ownership passes to the caller, who knows only the
      // interface.
      current = p.get();
      return p;
    });
    // Asks for the plug-in now, which makes the factory run. Without this, `current` would still
    // be null at the return.
    TavroSDKPlug::Handle();
    return current;
  }

  explicit RecordingTavroSDKPlug(ITavroCallbackSink& answers) : sink(answers) {}

  // A plug-in answer, as the platform would send it.
  void Answer(const std::string& method, const std::string& data) { sink.Send(method, data); }

  // The calls named `method`, in order.
  std::vector<Call> CallsOf(const std::string& method) const {
    // Holds copies, so the result stays valid when `calls` grows or is cleared.
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.method == method) out.push_back(c);
    return out;
  }

  // Held by reference and not owned: the sink must outlive the plug-in.
  ITavroCallbackSink& sink;
  // Calls since the last clear, getters included. A test that counts calls should clear it first.
  std::vector<Call> calls;
  // Tests may change this and the fields below at any time; they are read on each call.
  bool videoReady = false;
  bool eea = false;
  std::string appChannel = "test-channel";
  std::string banhao = "licence";
  std::string userInfo = R"({"openId":"u"})";
  std::string onlineParam;
  int32_t organic = 1, abChannel = 0;

  void initTavroSDK(bool a, bool b, bool c, bool d) override { Rec("initTavroSDK", {B(a), B(b), B(c), B(d)}); }
  void onBackPressed() override { Rec("onBackPressed"); }
  std::string getAppChannel() override {
    Rec("getAppChannel");
    return appChannel;
  }
  std::string getGameBanhao() override {
    Rec("getGameBanhao");
    return banhao;
  }
  void jumpToPrivacyPolicyView() override { Rec("jumpToPrivacyPolicyView"); }
  void jumpToUserAgreementView() override { Rec("jumpToUserAgreementView"); }
  void showBanner(int32_t pos) override { Rec("showBanner", {std::to_string(pos)}); }
  void hideBanner() override { Rec("hideBanner"); }
  void showInters() override { Rec("showInters"); }
  // Recorded under the same name as the overload without a slot, so only the arguments tell the
  // two apart.
  void showInters(const std::string& slot) override { Rec("showInters", {slot}); }
  void setTimeInterval(int32_t t) override { Rec("setTimeInterval", {std::to_string(t)}); }
  // Only records. The video stays open until the test sends an answer for it.
  void playVideoAds() override { Rec("playVideoAds"); }
  bool isVideoReady() override {
    Rec("isVideoReady");
    return videoReady;
  }
  void login() override { Rec("login"); }
  void switchLogin() override { Rec("switchLogin"); }
  std::string getLoginUserInfo() override {
    Rec("getLoginUserInfo");
    return userInfo;
  }
  void overrideUserInfo() override { Rec("overrideUserInfo"); }
  bool isLocationInEea() override {
    Rec("isLocationInEea");
    return eea;
  }
  void showGDPRDialogInGame() override { Rec("showGDPRDialogInGame"); }
  void jumpLeisureSubject() override { Rec("jumpLeisureSubject"); }
  // Gives the word back unchanged, so an empty result can only come from somewhere other than this
  // fake.
  std::string checkSensitiveWord(const std::string& s) override {
    Rec("checkSensitiveWord", {s});
    return s;
  }
  // One value serves every key; check the recorded argument to see which key was asked for.
  std::string getOnlineParamByKey(const std::string& k) override {
    Rec("getOnlineParamByKey", {k});
    return onlineParam;
  }
  void goEvaluate() override { Rec("goEvaluate"); }
  void goFeedBack() override { Rec("goFeedBack"); }
  int32_t getOrganicInstall() override {
    Rec("getOrganicInstall");
    return organic;
  }
  int32_t getABChannelId() override {
    Rec("getABChannelId");
    return abChannel;
  }
  void onEvent(const std::string& id, const std::string& label, int32_t n) override {
    Rec("onEvent", {id, label, std::to_string(n)});
  }
  void onEventOnlyOnce(const std::string& id, const std::string& label, int32_t n) override {
    Rec("onEventOnlyOnce", {id, label, std::to_string(n)});
  }
  void onDuration(const std::string& id, const std::string& label, int32_t ms) override {
    Rec("onDuration", {id, label, std::to_string(ms)});
  }
  void onNewEvent(const std::string& id, const std::string& json) override { Rec("onNewEvent", {id, json}); }
  void onNewEventOnlyOnce(const std::string& id, const std::string& json) override {
    Rec("onNewEventOnlyOnce", {id, json});
  }
  void buyProduct(const std::string& id, const std::string& ext) override { Rec("buyProduct", {id, ext}); }
  void notifyProductResult(const std::string& order) override { Rec("notifyProductResult", {order}); }

 private:
  // Spelled out because std::to_string(true) would give "1".
  static std::string B(bool b) { return b ? "true" : "false"; }
  void Rec(const char* method, std::vector<std::string> args = {}) { calls.push_back({method, std::move(args)}); }
};

}  // namespace TavroSDK::test
