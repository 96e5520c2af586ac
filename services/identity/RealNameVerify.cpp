/*
 * Sends a player's name and identity number to a configured web service and decides from the
 * answer whether the player is an adult. RealNameCertification checks the attempt limit, a request
 * in flight and the settings, in that order, before it sends anything. OnAnswer then reads the
 * reply, shows a tip or stores the verified mark, and announces success on the message bus. The
 * mark and the attempt count live in the preferences; one flag allows a single request at a time.
 */
#include "services/identity/RealNameVerify.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <tuple>

#include "Frame/messages/MessageCtrl.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/Form.h"
#include "engine/prefs/Prefs.h"
#include "services/identity/IDCardValidation.h"

namespace {

constexpr double kConnectSeconds = 5;
constexpr double kTotalSeconds = 15;
constexpr size_t kMaxAnswerBytes = 64 * 1024;

bool IsHttps(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  return std::equal(kScheme.begin(), kScheme.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// One to four digits, so the value always fits and the conversion needs no check of its own.
bool ReadInt(std::string_view s, int& out) {
  if (s.empty() || s.size() > 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  std::from_chars(s.data(), s.data() + s.size(), out);
  return true;
}

}  // namespace

// The callback holds `this`, so a request still running must not outlive the object.
RealNameVerify::~RealNameVerify() { tt::Http::Cancel(request_); }

// The key's presence decides, not its value.
bool RealNameVerify::GetIsRealName() const { return tt::Prefs::HasKey(kPrefIsRealName); }

// The stored mark wins; without it the setting decides, and an unset setting counts as true.
bool RealNameVerify::CountsAsVerified() const {
  return GetIsRealName() || tt::Settings::GetBool(kAssumeVerifiedKey, true);
}

void RealNameVerify::SetIsRealName() {
  Log::Debug("SetIsRealName");
  tt::Prefs::SetInt(kPrefIsRealName, 1);
}

int32_t RealNameVerify::GetRecordCount() const { return tt::Prefs::GetInt(kPrefRecordCount, 0); }

void RealNameVerify::RecordCount() { tt::Prefs::SetInt(kPrefRecordCount, GetRecordCount() + 1); }

void RealNameVerify::Tip(const char* text) { MessageSend::Send(MainMes::ShowTips, {std::string(text)}); }

void RealNameVerify::RealNameCertification(const std::string& name, const std::string& cardNo) {
  if (GetRecordCount() >= kMaxAttempts) {
    Tip(kTipTooMany);
    return;
  }
  // Another press during a check is dropped without a tip and costs no attempt.
  if (bStartHttpRealName) return;
  std::string base = tt::Settings::GetString(kUrlKey);
  const std::string code = tt::Settings::GetString(kAppCodeKey);
  // Personal data goes to a verified https peer or nowhere; a deployment that is not
  // set up costs the player no attempt.
  if (!IsHttps(base) || code.empty()) {
    Log::DebugError(std::string("real-name check: not configured (") + kUrlKey + " must be an https base, " +
                    kAppCodeKey + " set); nothing sent");
    Tip(kTipUnavailable);
    return;
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Flag and count are set before sending, so the attempt counts even if no answer comes, and
  // OnAnswer's reset cannot be overwritten afterwards.
  bStartHttpRealName = true;
  RecordCount();

  tt::HttpRequest r;
  r.method = kMethod;
  r.url = base + kServicePath;
  r.headers = {{"Authorization", "APPCODE " + code},
               {"Content-Type", std::string(tt::kFormContentType) + "; charset=UTF-8"}};
  // Name and number travel in the form body, not in the address.
  r.body = tt::FormEncode({{"cardNo", cardNo}, {"realName", name}});
  r.connectTimeoutSeconds = kConnectSeconds;
  r.timeoutSeconds = kTotalSeconds;
  r.maxResponseBytes = kMaxAnswerBytes;
  r.caFile = tt::Settings::GetString("server.caFile");
  request_ = tt::Http::Send(std::move(r), [this](const tt::HttpResponse& response) { OnAnswer(response); });
}

void RealNameVerify::OnAnswer(const tt::HttpResponse& response) {
  using Result = tt::HttpResponse::Result;
  // Cleared before the checks below, so each early return leaves the player free to try again.
  bStartHttpRealName = false;
  request_ = 0;
  // An HTTP error still carries a status and goes on; other failures mean there is no answer to
  // read.
  if (response.result != Result::Ok && response.result != Result::HttpError) {
    Log::DebugError("real-name check: no answer (" + response.error + ")");
    Tip(kTipNoAnswer);
    return;
  }
  Log::Debug("real-name check: " + std::to_string(response.status) + " " + kMethod);
  if (response.status != 200) return;

  const std::optional<RealNameAnswer> answer = ReadAnswer(response.body);
  // Unreadable JSON and an answer without a result object get the same tip.
  if (!answer || !answer->hasResult) {
    Log::DebugError("real-name check: the answer is not one the service gives");
    Tip(kTipNoAnswer);
    return;
  }
  Log::Debug("re:" + std::to_string(answer->error_code));
  Log::Debug(std::string("re:") + (answer->isok ? "True" : "False"));
  if (!answer->isok) {
    Tip(kTipFailed);
    return;
  }
  if (!answer->hasIdCardInfor) return;
  // Three outcomes: no value for an unusable birthday, false for a minor, true for an adult.
  const std::optional<bool> adult = IsAdult(answer->birthday, TimestampExt::GetNowTime());
  if (!adult) {
    Log::DebugError("real-name check: the answer's birthday is not a date");
    Tip(kTipFailed);
    return;
  }
  if (!*adult) {
    Tip(kTipMinor);
    return;
  }
  Log::Debug("实名认证通过");
  // Stored before the message goes out, so a listener that asks GetIsRealName already gets true.
  SetIsRealName();
  MessageSend::Send(MainMes::CloseRealName);
}

std::optional<RealNameAnswer> RealNameVerify::ReadAnswer(std::string_view body) {
  std::string error;
  const tt::Json j = tt::ParseJsonNested(body, 16, error);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  RealNameAnswer a;
  if (auto e = j.find("error_code"); e != j.end() && e->is_number_integer()) {
    const int64_t v = e->get<int64_t>();
    // Clamped rather than cut off: 3000000000 becomes 2147483647.
    a.error_code = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  }
  const auto result = j.find("result");
  // The partial answer goes back with `hasResult` unset, which OnAnswer tells apart from a full
  // one.
  if (result == j.end() || !result->is_object()) return a;
  a.hasResult = true;
  // Only a JSON boolean counts; a string "true" leaves the field at its default.
  if (auto ok = result->find("isok"); ok != result->end() && ok->is_boolean()) a.isok = ok->get<bool>();
  const auto info = result->find("IdCardInfor");
  if (info == result->end() || !info->is_object()) return a;
  a.hasIdCardInfor = true;
  if (auto b = info->find("birthday"); b != info->end() && b->is_string()) a.birthday = b->get<std::string>();
  return a;
}

std::optional<bool> RealNameVerify::IsAdult(std::string_view birthday, const DateTime& today) {
  int parts[3] = {};
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // The third part runs to the end of the text. In "1988-08-08" the parts are 1988, 08 and 08,
    // while "1988-08-08-1" leaves "08-1", which ReadInt refuses.
    const size_t dash = i < 2 ? birthday.find('-', start) : birthday.size();
    if (dash == std::string_view::npos || !ReadInt(birthday.substr(start, dash - start), parts[i])) return std::nullopt;
    start = dash + 1;
  }
  const auto [year, month, day] = parts;
  if (!IDCardValidation::IsDate(year, month, day)) return std::nullopt;
  const int ty = today.Year(), tm = today.Month(), td = today.Day();
  // Ties compare year, then month, then day; a birthday after today gives no value.
  if (std::tie(year, month, day) > std::tie(ty, tm, td)) return std::nullopt;
  const int years = ty - year;
  // Born 2000-05-10, a player is a minor on 2018-05-09 and an adult on 2018-05-10. Born
  // 2000-02-29, the change comes on 2018-03-01.
  return years > 18 || (years == 18 && (tm > month || (tm == month && td >= day)));
}
