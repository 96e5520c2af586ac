/*
 * Declares one component that is both the game's entry point for user calls and the receiver of
 * log-in answers, plus two back ends with the same set of static methods. The manager's static
 * methods forward to whichever back end the build selects, so callers need no instance to make a
 * request. Listening does need the instance, because the four events are its members and are
 * raised by its callback methods.
 */
#pragma once
// The user side of the plug-in: log-in, user info, consent, remote parameters,
// store pages and the analytics calls the reports go through. The component on
// "TavroSDKManager" receives the log-in answers and raises them, raw, as events.
#include <cstdint>
#include <string>

#include "services/publisher/SdkComponent.h"
#include "services/publisher/SdkEvent.h"

namespace TavroSDK {

class AppUserManager : public SdkComponent<AppUserManager> {
 public:

  // Each receives the answer's text as the plug-in sent it.
  SdkEvent<std::string> LoginSuccessCallback;
  // Carries the raw answer like the success event, so a handler has to parse the text itself to
  // learn the reason.
  SdkEvent<std::string> LoginFaildCallback;
  SdkEvent<std::string> SwitchLoginSuccessCallback;
  SdkEvent<std::string> SwitchLoginFaildCallback;

  static void Login();
  static void SwitchLogin();
  // Personal data: never logged.
  static std::string GetLoginUserInfo();
  static void OverrideUserInfo();
  // False is also the answer of the iOS stubs and of the desktop plug-in, so it does not prove
  // that a location was checked.
  static bool IsLocationInEea();
  static void ShowGDPRDialogInGame();
  static void JumpLeisureSubject();
  // The iOS stub and the desktop plug-in both return the text unchanged.
  static std::string CheckSensitiveWord(const std::string& str);
  // An empty string stands for "no value": the iOS stub always returns it, and the desktop plug-in
  // does so for a missing or null key.
  static std::string GetOnlineParamByKey(const std::string& str);
  static void GoEvaluate();
  static void GoFeedBack();
  static int32_t GetOrganicInstall();
  static int32_t GetABChannelId();
  static void OnEvent(const std::string& event_id, const std::string& label, int32_t count);
  // On the desktop the id and label together decide what counts as a repeat; a different count
  // does not make the event new.
  static void OnEventOnlyOnce(const std::string& event_id, const std::string& label, int32_t count);
  // The desktop plug-in records the time as milliseconds, under the field "ms".
  static void OnDuration(const std::string& event_id, const std::string& label, int32_t time);
  static void OnNewEvent(const std::string& eventId, const std::string& jsonProperties);
  // On the desktop a repeat is judged by the id alone, so a second call with other properties is
  // dropped.
  static void OnNewEventOnlyOnce(const std::string& eventId, const std::string& jsonProperties);

  void onLoginSuccessCallback(const std::string& data);
  void onLoginFaildCallback(const std::string& data);
  void onSwitchLoginSuccessCallback(const std::string& data);
  void onSwitchLoginFaildCallback(const std::string& data);
  // The IOS-suffixed names forward to the plain ones, so listeners subscribe to one event
  // whichever name the answer arrives under.
  void onLoginSuccessCallbackIOS(const std::string& data) { onLoginSuccessCallback(data); }
  void onLoginFaildCallbackIOS(const std::string& data) { onLoginFaildCallback(data); }
  void onSwitchLoginSuccessCallbackIOS(const std::string& data) { onSwitchLoginSuccessCallback(data); }
  void onSwitchLoginFaildCallbackIOS(const std::string& data) { onSwitchLoginFaildCallback(data); }
};

// Bound to the manager by a type alias, not by inheritance. A method added to the manager
// therefore needs the same signature in both back ends, or one of the builds stops compiling.
struct AppUserAndroid {
  static void Login();
  static void SwitchLogin();
  static std::string GetLoginUserInfo();
  static void OverrideUserInfo();
  static bool IsLocationInEea();
  static void ShowGDPRDialogInGame();
  static void JumpLeisureSubject();
  static std::string CheckSensitiveWord(const std::string& str);
  static std::string GetOnlineParamByKey(const std::string& str);
  static void GoEvaluate();
  static void GoFeedBack();
  static int32_t GetOrganicInstall();
  static int32_t GetABChannelId();
  static void OnEvent(const std::string& event_id, const std::string& label, int32_t count);
  static void OnEventOnlyOnce(const std::string& event_id, const std::string& label, int32_t count);
  static void OnDuration(const std::string& event_id, const std::string& label, int32_t time);
  static void OnNewEvent(const std::string& eventId, const std::string& jsonProperties);
  static void OnNewEventOnlyOnce(const std::string& eventId, const std::string& jsonProperties);
};

// Stubs that do nothing and return neutral values. Log-in calls raise no event here, so code
// waiting for an answer to Login gets none from this back end.
struct AppUserIOS {
  static void Login() {}
  static void SwitchLogin() {}
  static std::string GetLoginUserInfo() { return {}; }
  static void OverrideUserInfo() {}
  static bool IsLocationInEea() { return false; }
  static void ShowGDPRDialogInGame() {}
  static void JumpLeisureSubject() {}
  static std::string CheckSensitiveWord(const std::string& str) { return str; }
  static std::string GetOnlineParamByKey(const std::string&) { return {}; }
  static void GoEvaluate() {}
  static void GoFeedBack() {}
  static int32_t GetOrganicInstall() { return 0; }
  static int32_t GetABChannelId() { return 0; }
  static void OnEvent(const std::string&, const std::string&, int32_t) {}
  static void OnEventOnlyOnce(const std::string&, const std::string&, int32_t) {}
  static void OnDuration(const std::string&, const std::string&, int32_t) {}
  static void OnNewEvent(const std::string&, const std::string&) {}
  static void OnNewEventOnlyOnce(const std::string&, const std::string&) {}
};

}  // namespace TavroSDK
