/*
 * Forwards static user, consent, store and analytics calls to one platform back end picked at
 * compile time, and turns the plug-in's log-in answers into events. Builds with TT_PLATFORM_IOS
 * use the stubs in AppUserIOS; all others go through AppUserAndroid, whose methods run a small
 * lambda against the current ITavroSDKPlug, so despite its name it serves the desktop plug-in too.
 * Requests leave through the static methods, while log-in results come back separately through the
 * on...Callback members, which need the component instance because the events live in it.
 */
#include "services/publisher/AppUserManager.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "services/publisher/PlugCall.h"

namespace TavroSDK {

namespace {
#ifdef TT_PLATFORM_IOS
using Platform = AppUserIOS;
#else
using Platform = AppUserAndroid;
#endif


// Log-in answers carry tokens and personal data: only the name and the length are
// logged; the handlers get the text as it came.
void RaiseLoginAnswer(const SdkEvent<std::string>& event, const char* method, const std::string& data) {
  // Logged before the event is raised, so the line precedes whatever the handlers log. A 120-byte
  // answer gives "get callback data: onLoginSuccessCallback (120 bytes)"; the figure counts bytes,
  // not characters.
  Log::Debug(std::string("get callback data: ") + method + " (" + std::to_string(data.size()) + " bytes)");
  event.Raise(data);
}
}  // namespace

using detail::Plug;
using detail::PlugOr;


// Returns no result: the outcome arrives later or during the call through onLoginSuccessCallback
// or onLoginFaildCallback, so handlers should be attached before calling.
void AppUserManager::Login() { Platform::Login(); }
void AppUserManager::SwitchLogin() { Platform::SwitchLogin(); }
std::string AppUserManager::GetLoginUserInfo() { return Platform::GetLoginUserInfo(); }
void AppUserManager::OverrideUserInfo() { Platform::OverrideUserInfo(); }
bool AppUserManager::IsLocationInEea() { return Platform::IsLocationInEea(); }
void AppUserManager::ShowGDPRDialogInGame() { Platform::ShowGDPRDialogInGame(); }
void AppUserManager::JumpLeisureSubject() { Platform::JumpLeisureSubject(); }
std::string AppUserManager::CheckSensitiveWord(const std::string& str) { return Platform::CheckSensitiveWord(str); }
std::string AppUserManager::GetOnlineParamByKey(const std::string& str) { return Platform::GetOnlineParamByKey(str); }
void AppUserManager::GoEvaluate() { Platform::GoEvaluate(); }
void AppUserManager::GoFeedBack() { Platform::GoFeedBack(); }
int32_t AppUserManager::GetOrganicInstall() { return Platform::GetOrganicInstall(); }
int32_t AppUserManager::GetABChannelId() { return Platform::GetABChannelId(); }
void AppUserManager::OnEvent(const std::string& id, const std::string& label, int32_t count) {
  Platform::OnEvent(id, label, count);
}
void AppUserManager::OnEventOnlyOnce(const std::string& id, const std::string& label, int32_t count) {
  Platform::OnEventOnlyOnce(id, label, count);
}
void AppUserManager::OnDuration(const std::string& id, const std::string& label, int32_t time) {
  Platform::OnDuration(id, label, time);
}
void AppUserManager::OnNewEvent(const std::string& id, const std::string& json) { Platform::OnNewEvent(id, json); }
void AppUserManager::OnNewEventOnlyOnce(const std::string& id, const std::string& json) {
  Platform::OnNewEventOnlyOnce(id, json);
}

// The desktop plug-in sends its answer under this exact method name, so a rename here has to be
// matched there.
void AppUserManager::onLoginSuccessCallback(const std::string& data) {
  RaiseLoginAnswer(LoginSuccessCallback, "onLoginSuccessCallback", data);
}
// The desktop plug-in has no path that sends this answer, so failure handling cannot be exercised
// with it.
void AppUserManager::onLoginFaildCallback(const std::string& data) {
  RaiseLoginAnswer(LoginFaildCallback, "onLoginFaildCallback", data);
}
void AppUserManager::onSwitchLoginSuccessCallback(const std::string& data) {
  RaiseLoginAnswer(SwitchLoginSuccessCallback, "onSwitchLoginSuccessCallback", data);
}
void AppUserManager::onSwitchLoginFaildCallback(const std::string& data) {
  RaiseLoginAnswer(SwitchLoginFaildCallback, "onSwitchLoginFaildCallback", data);
}

// ---------------------------------------------------------------- the plug-in's calls

void AppUserAndroid::Login() {
  Plug([](ITavroSDKPlug& p) { p.login(); });
}
void AppUserAndroid::SwitchLogin() {
  Plug([](ITavroSDKPlug& p) { p.switchLogin(); });
}
std::string AppUserAndroid::GetLoginUserInfo() {
  // PlugOr takes its fallback as the first argument: here an empty string, so callers must accept
  // "" as "no user info".
  return PlugOr(std::string(), [](ITavroSDKPlug& p) { return p.getLoginUserInfo(); });
}
void AppUserAndroid::OverrideUserInfo() {
  Plug([](ITavroSDKPlug& p) { p.overrideUserInfo(); });
}
bool AppUserAndroid::IsLocationInEea() {
  return PlugOr(false, [](ITavroSDKPlug& p) { return p.isLocationInEea(); });
}
void AppUserAndroid::ShowGDPRDialogInGame() {
  Plug([](ITavroSDKPlug& p) { p.showGDPRDialogInGame(); });
}
void AppUserAndroid::JumpLeisureSubject() {
  Plug([](ITavroSDKPlug& p) { p.jumpLeisureSubject(); });
}
std::string AppUserAndroid::CheckSensitiveWord(const std::string& str) {
  // The fallback is an empty string, not the word that was passed in, so an empty result is not
  // the same as an unchanged word.
  return PlugOr(std::string(), [&](ITavroSDKPlug& p) { return p.checkSensitiveWord(str); });
}
std::string AppUserAndroid::GetOnlineParamByKey(const std::string& str) {
  return PlugOr(std::string(), [&](ITavroSDKPlug& p) { return p.getOnlineParamByKey(str); });
}
void AppUserAndroid::GoEvaluate() {
  Plug([](ITavroSDKPlug& p) { p.goEvaluate(); });
}
void AppUserAndroid::GoFeedBack() {
  Plug([](ITavroSDKPlug& p) { p.goFeedBack(); });
}
int32_t AppUserAndroid::GetOrganicInstall() {
  // The fallback 0 differs from the desktop plug-in's own default of 1 for this value.
  return PlugOr(0, [](ITavroSDKPlug& p) { return p.getOrganicInstall(); });
}
int32_t AppUserAndroid::GetABChannelId() {
  return PlugOr(0, [](ITavroSDKPlug& p) { return p.getABChannelId(); });
}
void AppUserAndroid::OnEvent(const std::string& id, const std::string& label, int32_t count) {
  // The arguments are captured by reference to avoid copying the strings. That holds only while
  // Plug runs the lambda before it returns; if calls were ever queued, these captures would have
  // to become copies.
  Plug([&](ITavroSDKPlug& p) { p.onEvent(id, label, count); });
}
void AppUserAndroid::OnEventOnlyOnce(const std::string& id, const std::string& label, int32_t count) {
  // Nothing is remembered at this level: the plug-in decides whether the event was already sent.
  Plug([&](ITavroSDKPlug& p) { p.onEventOnlyOnce(id, label, count); });
}
void AppUserAndroid::OnDuration(const std::string& id, const std::string& label, int32_t time) {
  Plug([&](ITavroSDKPlug& p) { p.onDuration(id, label, time); });
}
void AppUserAndroid::OnNewEvent(const std::string& id, const std::string& json) {
  Plug([&](ITavroSDKPlug& p) { p.onNewEvent(id, json); });
}
void AppUserAndroid::OnNewEventOnlyOnce(const std::string& id, const std::string& json) {
  // The JSON text is passed on unchecked, so it is up to the plug-in to cope with text that does
  // not parse.
  Plug([&](ITavroSDKPlug& p) { p.onNewEventOnlyOnce(id, json); });
}

}  // namespace TavroSDK
