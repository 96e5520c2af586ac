#include "services/publisher/DesktopTavroSDKPlug.h"

#include <algorithm>
#include <cmath>

#include "Frame/app/TimestampExt.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"

namespace TavroSDK {

namespace {
constexpr const char* kLocalPlayer = "desktop-player";
constexpr int64_t kDefaultLogBytes = 256 * 1024;
constexpr int64_t kDefaultLogFiles = 3;

std::string Dump(const tt::OrderedJson& j) { return j.dump(-1, ' ', false, tt::OrderedJson::error_handler_t::replace); }

void Say(const std::string& what) { Log::Debug("TavroSDK desktop: " + what); }
}  // namespace

std::unique_ptr<ITavroSDKPlug> TavroSDKPlug::CreatePlatformPlug(ITavroCallbackSink& sink) {
  return std::make_unique<DesktopTavroSDKPlug>(sink, tt::Files::DataDir());
}

DesktopTavroSDKPlug::DesktopTavroSDKPlug(ITavroCallbackSink& sink, const std::string& dataDir) : sink_(sink) {
  if (dataDir.empty()) {
    Say("no data directory: analytics events are not kept");
    return;
  }
  const std::string folder = dataDir + "/" + kLogFolder;
  const int64_t bytes = std::max<int64_t>(tt::Settings::GetInt("publisher.eventLog.maxBytes", kDefaultLogBytes), 1024);
  const int64_t files = std::clamp<int64_t>(tt::Settings::GetInt("publisher.eventLog.files", kDefaultLogFiles), 1, 100);
  log_ = std::make_unique<EventLog>(folder + "/" + kLogFile, static_cast<size_t>(bytes), static_cast<int>(files));
  oncePath_ = folder + "/" + kOnceFile;
  if (auto text = tt::Files::ReadFile(oncePath_)) {
    tt::Json j = tt::Json::parse(*text, nullptr, false);
    if (j.is_array()) {
      for (const tt::Json& k : j)
        if (k.is_string()) once_.insert(k.get<std::string>());
    } else {
      Log::DebugError("TavroSDK desktop: " + oncePath_ + " is damaged; once-only events start afresh");
    }
  }
}

void DesktopTavroSDKPlug::Answer(const char* method, const std::string& json) { sink_.Send(method, json); }

void DesktopTavroSDKPlug::Record(const char* call, const std::string& eventId, tt::OrderedJson fields) {
  if (!log_) return;
  tt::OrderedJson line;
  line["seq"] = ++seq_;
  line["utc_ms"] = TimestampExt::NowUtcMilliseconds();
  line["game_s"] = std::round(tt::Time::realtimeSinceStartup() * 1000.0) / 1000.0;
  line["call"] = call;
  line["event"] = eventId;
  for (auto& [k, v] : fields.items()) line[k] = v;
  if (!log_->Append(Dump(line))) Log::DebugError("TavroSDK desktop: cannot write " + log_->path());
}

bool DesktopTavroSDKPlug::FirstTime(const std::string& key) {
  if (!once_.insert(key).second) return false;
  if (oncePath_.empty()) return true;
  const std::string folder = oncePath_.substr(0, oncePath_.find_last_of('/'));
  if (!tt::Files::EnsureDir(folder) || !tt::Files::WriteFileAtomic(oncePath_, Dump(tt::OrderedJson(once_))))
    Log::DebugError("TavroSDK desktop: cannot write " + oncePath_);
  return true;
}

// ---------------------------------------------------------------- ads

void DesktopTavroSDKPlug::initTavroSDK(bool, bool, bool, bool) {
  // Only whether a key is configured: the key itself stays out of every log.
  Say(tt::Settings::GetString("publisher.appKey").empty() ? "started without an app key" : "started");
}

void DesktopTavroSDKPlug::onBackPressed() { Answer("onBackPressedCallback", R"({"code":"0"})"); }
std::string DesktopTavroSDKPlug::getAppChannel() { return tt::Settings::GetString("publisher.channel", "desktop"); }
std::string DesktopTavroSDKPlug::getGameBanhao() { return tt::Settings::GetString("publisher.banhao"); }
void DesktopTavroSDKPlug::jumpToPrivacyPolicyView() { Say("no privacy policy page on the desktop"); }
void DesktopTavroSDKPlug::jumpToUserAgreementView() { Say("no user agreement page on the desktop"); }

// No ad inventory: every ad closes at once, not shown (code -1).
void DesktopTavroSDKPlug::showBanner(int32_t) { Answer("onBannerCloseCallback", R"({"code":"-1"})"); }
void DesktopTavroSDKPlug::hideBanner() {}
void DesktopTavroSDKPlug::showInters() { Answer("onInterstitialCloseCallback", R"({"code":"-1"})"); }
void DesktopTavroSDKPlug::showInters(const std::string&) { showInters(); }
void DesktopTavroSDKPlug::setTimeInterval(int32_t) {}

bool DesktopTavroSDKPlug::isVideoReady() { return tt::Settings::GetBool("publisher.desktop.videoReady", false); }

void DesktopTavroSDKPlug::playVideoAds() {
  Answer("onVideoRewardedCallback", isVideoReady() ? R"({"code":"0"})" : R"({"code":"-1"})");
}

// ---------------------------------------------------------------- user

void DesktopTavroSDKPlug::login() {
  Answer("onLoginSuccessCallback", Dump({{"code", "0"}, {"openId", kLocalPlayer}}));
}
void DesktopTavroSDKPlug::switchLogin() {
  Answer("onSwitchLoginSuccessCallback", Dump({{"code", "0"}, {"openId", kLocalPlayer}}));
}
std::string DesktopTavroSDKPlug::getLoginUserInfo() { return Dump({{"openId", kLocalPlayer}}); }
void DesktopTavroSDKPlug::showGDPRDialogInGame() { Say("no consent dialog on the desktop"); }
void DesktopTavroSDKPlug::jumpLeisureSubject() { Say("no game collection on the desktop"); }
void DesktopTavroSDKPlug::goEvaluate() { Say("no store page on the desktop"); }
void DesktopTavroSDKPlug::goFeedBack() { Say("no feedback page on the desktop"); }

std::string DesktopTavroSDKPlug::getOnlineParamByKey(const std::string& key) {
  tt::Json params = tt::Json::parse(tt::Settings::GetString("publisher.onlineParams", "{}"), nullptr, false);
  if (!params.is_object()) return {};
  auto it = params.find(key);
  if (it == params.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump(-1, ' ', false, tt::Json::error_handler_t::replace);
}

int32_t DesktopTavroSDKPlug::getOrganicInstall() {
  return static_cast<int32_t>(tt::Settings::GetInt("publisher.organicInstall", 1));
}
int32_t DesktopTavroSDKPlug::getABChannelId() { return static_cast<int32_t>(tt::Settings::GetInt("publisher.abChannelId", 0)); }

// ---------------------------------------------------------------- analytics

void DesktopTavroSDKPlug::onEvent(const std::string& eventId, const std::string& label, int32_t count) {
  Record("onEvent", eventId, {{"label", label}, {"count", count}});
}

void DesktopTavroSDKPlug::onEventOnlyOnce(const std::string& eventId, const std::string& label, int32_t count) {
  if (!FirstTime("onEvent:" + eventId + "\x1f" + label)) return;
  Record("onEventOnlyOnce", eventId, {{"label", label}, {"count", count}});
}

void DesktopTavroSDKPlug::onDuration(const std::string& eventId, const std::string& label, int32_t ms) {
  Record("onDuration", eventId, {{"label", label}, {"ms", ms}});
}

namespace {
tt::OrderedJson Properties(const std::string& json) {
  tt::OrderedJson p = tt::OrderedJson::parse(json, nullptr, false);
  if (p.is_discarded()) return {{"properties_text", json}};
  return {{"properties", p}};
}
}  // namespace

void DesktopTavroSDKPlug::onNewEvent(const std::string& eventId, const std::string& jsonProperties) {
  Record("onNewEvent", eventId, Properties(jsonProperties));
}

void DesktopTavroSDKPlug::onNewEventOnlyOnce(const std::string& eventId, const std::string& jsonProperties) {
  if (!FirstTime("onNewEvent:" + eventId)) return;
  Record("onNewEventOnlyOnce", eventId, Properties(jsonProperties));
}

// ---------------------------------------------------------------- purchases

void DesktopTavroSDKPlug::buyProduct(const std::string& productId, const std::string&) {
  Answer("onPayCompleteCallback", Dump({{"code", "-1"},
                                        {"errorCode", "desktop"},
                                        {"errorMsg", "purchases are not available on the desktop"},
                                        {"prodId", productId}}));
}

void DesktopTavroSDKPlug::notifyProductResult(const std::string&) {
  Answer("onNotifyResultCallback",
         Dump({{"code", "-1"}, {"errorCode", "unknown-order"}, {"errorMsg", "the desktop issues no orders"}}));
}

}  // namespace TavroSDK
