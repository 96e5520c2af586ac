#pragma once
// The identity check of a new player: one attempt posts the name and number to the
// identity service and accepts an adult. Acceptance and the number of attempts are
// the only things kept ("Pref_IsRealName", "Pref_RecordCount"); the name, the
// number and every field of the answer are never logged or stored.
//
// An attempt runs in the background: the answer arrives in a later frame, and the
// outcome comes back on the bus as MainMes::ShowTips (one text) or
// MainMes::CloseRealName. Deployment settings: "identity.serviceUrl" (an https
// base), "identity.appCode" (the service's credential), "identity.assumeVerified"
// (the deployment does not ask for the check), "server.caFile" (an extra CA file).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Frame/app/TimestampExt.h"
#include "engine/core/ProcessState.h"
#include "engine/net/Http.h"

// The answer's fields the check reads.
struct RealNameAnswer {
  int32_t error_code = 0;
  bool hasResult = false;
  bool isok = false;
  bool hasIdCardInfor = false;
  std::string birthday;  // "year-month-day"
};

class RealNameVerify : public tt::Singleton<RealNameVerify> {
 public:
  static constexpr const char* kServicePath = "/idcheck/Post";
  static constexpr const char* kMethod = "POST";
  static constexpr const char* kPrefIsRealName = "Pref_IsRealName";
  static constexpr const char* kPrefRecordCount = "Pref_RecordCount";
  static constexpr int32_t kMaxAttempts = 5;
  static constexpr const char* kUrlKey = "identity.serviceUrl";
  static constexpr const char* kAppCodeKey = "identity.appCode";
  static constexpr const char* kAssumeVerifiedKey = "identity.assumeVerified";

  static constexpr const char* kTipTooMany = "验证次数超过5次，不能再验证";
  static constexpr const char* kTipFailed = "验证失败，请重新输入";
  static constexpr const char* kTipMinor = "本游戏适用于18周岁以上的用户，当前认证未满18岁";
  static constexpr const char* kTipNoAnswer = "网络异常，请稍后重试";
  static constexpr const char* kTipUnavailable = "实名认证暂不可用，请稍后重试";

  ~RealNameVerify();

  bool bStartHttpRealName = false;  // an attempt is waiting for its answer

  // True once a player was accepted on this device.
  bool GetIsRealName() const;
  // Accepted, or the deployment does not ask for the check (the desktop default).
  bool CountsAsVerified() const;
  void SetIsRealName();
  int32_t GetRecordCount() const;
  void RecordCount();

  // One attempt with the texts as typed (the local checks have passed).
  void RealNameCertification(const std::string& name, const std::string& cardNo);

  // What an answer body says; nullopt for a body that is not a JSON object.
  static std::optional<RealNameAnswer> ReadAnswer(std::string_view body);
  // 18 or older on `today`, for a "year-month-day" birthday; nullopt when the
  // birthday is not a real date on or before today.
  static std::optional<bool> IsAdult(std::string_view birthday, const DateTime& today);

 private:
  void OnAnswer(const tt::HttpResponse& response);
  static void Tip(const char* text);
  tt::HttpId request_ = 0;
};
