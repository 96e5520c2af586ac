/*
 * Implements the plug-in interface locally, answering from settings and fixed values instead of a
 * publisher's service. Calls that expect a reply send it as JSON to the sink before they return,
 * while analytics calls become lines in an event log. Once-only events first pass through a sorted
 * set of keys that is loaded at construction and rewritten whenever a key is added. The line, key
 * and text buffers are members reused by each call and no lock guards them, so calls must not
 * overlap.
 */
#include "services/publisher/DesktopTavroSDKPlug.h"

#include <algorithm>
#include <cmath>

#include "Frame/app/TimestampExt.h"
#include "engine/core/Files.h"
#include "engine/core/JsonWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"

namespace TavroSDK {

namespace {
// Log-in, switching and getLoginUserInfo all report this one id, so they agree on who the player
// is.
constexpr const char* kLocalPlayer = "desktop-player";
// 262144 bytes; the constructor raises a configured value below 1024 to 1024.
constexpr int64_t kDefaultLogBytes = 256 * 1024;
constexpr int64_t kDefaultLogFiles = 3;
// Room made up front: a line of the event log, and the once-only keys.
constexpr size_t kLineRoom = 4096;
// Also sizes the span list: 16384 / 32 gives room for 512 keys.
constexpr size_t kOnceRoom = 16 * 1024;

// Indent -1 gives compact one-line text, which the JSON-lines log depends on. The replace handler
// swaps invalid UTF-8 for a replacement character, where the default would throw.
std::string Dump(const tt::OrderedJson& j) { return j.dump(-1, ' ', false, tt::OrderedJson::error_handler_t::replace); }

void Say(const std::string& what) { Log::Debug("TavroSDK desktop: " + what); }
}  // namespace

std::unique_ptr<ITavroSDKPlug> TavroSDKPlug::CreatePlatformPlug(ITavroCallbackSink& sink) {
  return std::make_unique<DesktopTavroSDKPlug>(sink, tt::Files::DataDir());
}

// Holds the sink by reference, so the sink must outlive this object. Without a data directory it
// returns early, leaving log_ null and oncePath_ empty; the recording methods and FirstTime test
// these to skip disk work.
DesktopTavroSDKPlug::DesktopTavroSDKPlug(ITavroCallbackSink& sink, const std::string& dataDir) : sink_(sink) {
  if (dataDir.empty()) {
    Say("no data directory: analytics events are not kept");
    return;
  }
  const std::string folder = dataDir + "/" + kLogFolder;
  const int64_t bytes = std::max<int64_t>(tt::Settings::GetInt("publisher.eventLog.maxBytes", kDefaultLogBytes), 1024);
  const int64_t files = std::clamp<int64_t>(tt::Settings::GetInt("publisher.eventLog.files", kDefaultLogFiles), 1, 100);
  log_ = std::make_unique<EventLog>(folder + "/" + kLogFile, static_cast<size_t>(bytes), static_cast<int>(files));
  line_.reserve(kLineRoom);
  onceKey_.reserve(kLineRoom);
  onceText_.reserve(kOnceRoom);
  onceKeys_.reserve(kOnceRoom);
  once_.reserve(kOnceRoom / 32);
  folder_ = folder;
  oncePath_ = folder + "/" + kOnceFile;
  onceTmpPath_ = oncePath_ + ".tmp";
  // A missing file is normal on a first run and leaves the set empty. Keys are loaded with
  // Remember, not FirstTime, so loading does not write the file back once per key.
  if (auto text = tt::Files::ReadFile(oncePath_)) {
    tt::Json j = tt::Json::parse(*text, nullptr, false);
    if (j.is_array()) {
      for (const tt::Json& k : j)
        if (k.is_string()) Remember(k.get<std::string>());
    } else {
      Log::DebugError("TavroSDK desktop: " + oncePath_ + " is damaged; once-only events start afresh");
    }
  }
}

void DesktopTavroSDKPlug::Answer(const char* method, const std::string& json) { sink_.Send(method, json); }

// Starts a line in line_ and returns the writer still open, so each call must be paired with
// EndLine before the next line begins. The sequence starts at 1 for each plug-in object and is not
// carried over restarts. Game time is rounded to milliseconds: 12.34567 s is written as 12.346.
tt::JsonWriter DesktopTavroSDKPlug::BeginLine(const char* call, const std::string& eventId) {
  line_.clear();
  tt::JsonWriter w(line_);
  w.BeginObject()
      .Field("seq", ++seq_)
      .Field("utc_ms", TimestampExt::NowUtcMilliseconds())
      .Field("game_s", std::round(tt::Time::realtimeSinceStartup() * 1000.0) / 1000.0)
      .Field("call", call)
      .Field("event", eventId);
  return w;
}

// Uses log_ without a test, so callers must have checked it first. A failed append loses the line,
// but its sequence number is already spent, which shows up as a gap in the log.
void DesktopTavroSDKPlug::EndLine(tt::JsonWriter& w) {
  w.EndObject();
  if (!log_->Append(line_)) Log::DebugError("TavroSDK desktop: cannot write " + log_->path());
}

// `countName` names the number's field: "count" for events, "ms" for durations.
void DesktopTavroSDKPlug::RecordLabelled(const char* call, const std::string& eventId, const std::string& label,
                                         const char* countName, int32_t count) {
  if (!log_) return;
  tt::JsonWriter w = BeginLine(call, eventId);
  w.Field("label", label).Field(countName, count);
  EndLine(w);
}

void DesktopTavroSDKPlug::RecordProperties(const char* call, const std::string& eventId, const std::string& json) {
  if (!log_) return;
  tt::JsonWriter w = BeginLine(call, eventId);
  // The properties are written as their parse would dump them; text already in
  // that form (what the reports send) is copied as it stands.
  if (tt::IsCanonicalFlatJsonObject(json)) {
    w.Key("properties").Raw(json);
  } else if (tt::OrderedJson p = tt::OrderedJson::parse(json, nullptr, false); !p.is_discarded()) {
    // Parsing and dumping removes line breaks and spacing, so { "a" : 1 } becomes {"a":1} and the
    // entry stays on one line. The ordered type keeps the keys in the sender's order.
    w.Key("properties").Raw(Dump(p));
  } else {
    // Text that is not JSON is kept as an escaped string under another key, so the line itself
    // remains valid JSON.
    w.Field("properties_text", json);
  }
  EndLine(w);
}

std::string_view DesktopTavroSDKPlug::OnceKey(const OnceSpan& span) const {
  return std::string_view(onceKeys_).substr(span.offset, span.size);
}

// A binary search finds where the key belongs, so the spans stay sorted without moving any key
// text.
bool DesktopTavroSDKPlug::Remember(std::string_view key) {
  auto at = std::lower_bound(once_.begin(), once_.end(), key,
                             [this](const OnceSpan& span, std::string_view k) { return OnceKey(span) < k; });
  if (at != once_.end() && OnceKey(*at) == key) return false;
  // The span has to be made before the key is appended, since its offset is the buffer's current
  // size: with 10 bytes stored, a 5-byte key gets {10, 5}.
  once_.insert(at, OnceSpan{static_cast<uint32_t>(onceKeys_.size()), static_cast<uint32_t>(key.size())});
  onceKeys_ += key;
  return true;
}

// Each new key rewrites the whole file, in sorted order. If the write fails the result is still
// true: the event counts as new now and memory blocks repeats for this run, but after a restart it
// may be recorded again. With no data directory the keys live in memory only.
bool DesktopTavroSDKPlug::FirstTime(std::string_view key) {
  if (!Remember(key)) return false;
  if (oncePath_.empty()) return true;
  onceText_.clear();
  tt::JsonWriter w(onceText_);
  w.BeginArray();
  for (const OnceSpan& span : once_) w.String(OnceKey(span));
  w.EndArray();
  // The folder is made only when the write finds it missing.
  if (!tt::Files::WriteFileAtomic(oncePath_, onceTmpPath_, onceText_) &&
      (!tt::Files::EnsureDir(folder_) || !tt::Files::WriteFileAtomic(oncePath_, onceTmpPath_, onceText_)))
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
// There is nothing to choose between, so the slot id is ignored and the answer is the same.
void DesktopTavroSDKPlug::showInters(const std::string&) { showInters(); }
void DesktopTavroSDKPlug::setTimeInterval(int32_t) {}

bool DesktopTavroSDKPlug::isVideoReady() { return tt::Settings::GetBool("publisher.desktop.videoReady", false); }

void DesktopTavroSDKPlug::playVideoAds() {
  // Both outcomes use the same callback, so the receiver must look at the code: "0" only when the
  // setting makes videos ready, otherwise "-1".
  Answer("onVideoRewardedCallback", isVideoReady() ? R"({"code":"0"})" : R"({"code":"-1"})");
}

// ---------------------------------------------------------------- user

void DesktopTavroSDKPlug::login() {
  // Sent from inside login(), so the sink gets the answer before the call returns and callers must
  // be ready for it by then.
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

// The setting is parsed on each call. Strings come back without quotes and other values as JSON
// text: with {"a":"x","b":3}, "a" gives x and "b" gives 3. A missing key, a null or a setting that
// is not an object gives "".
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
  RecordLabelled("onEvent", eventId, label, "count", count);
}

// The key is built from the prefix, id and label. The separator \x1f keeps pairs apart that would
// otherwise join to the same text, such as "ab" with "c" and "a" with "bc".
void DesktopTavroSDKPlug::onEventOnlyOnce(const std::string& eventId, const std::string& label, int32_t count) {
  onceKey_.assign("onEvent:");
  onceKey_ += eventId;
  onceKey_ += '\x1f';
  onceKey_ += label;
  if (!FirstTime(onceKey_)) return;
  RecordLabelled("onEventOnlyOnce", eventId, label, "count", count);
}

void DesktopTavroSDKPlug::onDuration(const std::string& eventId, const std::string& label, int32_t ms) {
  RecordLabelled("onDuration", eventId, label, "ms", ms);
}

void DesktopTavroSDKPlug::onNewEvent(const std::string& eventId, const std::string& jsonProperties) {
  RecordProperties("onNewEvent", eventId, jsonProperties);
}

void DesktopTavroSDKPlug::onNewEventOnlyOnce(const std::string& eventId, const std::string& jsonProperties) {
  // The prefix differs from the one in onEventOnlyOnce, so the same id can be used once through
  // each call. The properties are left out of the key.
  onceKey_.assign("onNewEvent:");
  onceKey_ += eventId;
  if (!FirstTime(onceKey_)) return;
  RecordProperties("onNewEventOnlyOnce", eventId, jsonProperties);
}

// ---------------------------------------------------------------- purchases

void DesktopTavroSDKPlug::buyProduct(const std::string& productId, const std::string&) {
  // Always answers with a failure, echoing the product id so the receiver can match the reply to
  // its request; the extra text is not used.
  Answer("onPayCompleteCallback", Dump({{"code", "-1"},
                                        {"errorCode", "desktop"},
                                        {"errorMsg", "purchases are not available on the desktop"},
                                        {"prodId", productId}}));
}

void DesktopTavroSDKPlug::notifyProductResult(const std::string&) {
  // No purchase succeeds here, so any order id gets the same unknown-order reply.
  Answer("onNotifyResultCallback",
         Dump({{"code", "-1"}, {"errorCode", "unknown-order"}, {"errorMsg", "the desktop issues no orders"}}));
}

}  // namespace TavroSDK
