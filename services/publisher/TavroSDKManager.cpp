/*
 * Routes a named plug-in callback with its JSON text to the manager component that handles it, and
 * builds the root object those components live on. InitSDK attaches the managers; until then their
 * routes answer false and Receive logs the callback as dropped. Receive looks the name up in a
 * constant table, checks the text, then calls the route's receiver.
 */
#include "services/publisher/TavroSDKManager.h"

#include <array>
#include <string_view>

#include "engine/core/Log.h"
#include "services/publisher/AdsManager.h"
#include "services/publisher/AppUserManager.h"
#include "services/publisher/IAPManager.h"
#include "services/publisher/ReportManager.h"
#include "services/publisher/TimeModule.h"
#include "services/publisher/Util.h"

namespace TavroSDK {

namespace {

// A receiver: calls the handler of its manager, or answers false when the manager
// is not on the root object (yet).
using Receiver = bool (*)(const std::string& data);

// The handler is a template argument, so each route is a plain function pointer and the table can
// be constexpr. False means only that the manager is absent; what the handler itself made of the
// data is not returned.
template <class M, void (M::*Handler)(const std::string&)>
bool Call(const std::string& data) {
  M* m = M::Instance();
  if (!m) return false;
  (m->*Handler)(data);
  return true;
}

// The ad events share one handler, so the kind is fixed per route at compile time and passed along
// with the data.
template <EAdsCallBack Kind>
bool CallAds(const std::string& data) {
  AdsManager* m = AdsManager::Instance();
  if (!m) return false;
  m->onAdsCallback(Kind, data);
  return true;
}

struct Route {
  std::string_view method;
  Receiver receive;
  bool videoAnswer = false;  // ends the rewarded video, even when dropped
};

using A = AdsManager;
using I = IAPManager;
using U = AppUserManager;
using K = EAdsCallBack;

constexpr std::array kRoutes = {
    Route{"onVideoRewardedCallback", &Call<A, &A::onVideoRewardedCallback>, true},
    Route{"onVideoRewardedCallbackIOS", &Call<A, &A::onVideoRewardedCallbackIOS>, true},
    Route{"onSplashShowCallback", &CallAds<K::onSplashShowCallback>},
    Route{"onSplashCloseCallback", &CallAds<K::onSplashCloseCallback>},
    Route{"onSplashClickCallback", &CallAds<K::onSplashClickCallback>},
    Route{"onBannerShowCallback", &CallAds<K::onBannerShowCallback>},
    Route{"onBannerCloseCallback", &CallAds<K::onBannerCloseCallback>},
    Route{"onBannerClickCallback", &CallAds<K::onBannerClickCallback>},
    Route{"onInterstitialShowCallback", &CallAds<K::onInterstitialShowCallback>},
    Route{"onInterstitialCloseCallback", &CallAds<K::onInterstitialCloseCallback>},
    Route{"onInterstitialClickCallback", &CallAds<K::onInterstitialClickCallback>},
    Route{"onBackPressedCallback", &Call<A, &A::onBackPressedCallback>},
    Route{"onBackPressedCallbackIOS", &Call<A, &A::onBackPressedCallbackIOS>},
    Route{"onPayCompleteCallback", &Call<I, &I::onPayCompleteCallback>},
    Route{"onPayCompleteCallbackIOS", &Call<I, &I::onPayCompleteCallbackIOS>},
    Route{"onNotifyResultCallback", &Call<I, &I::onNotifyResultCallback>},
    Route{"onNotifyResultCallbackIOS", &Call<I, &I::onNotifyResultCallbackIOS>},
    Route{"onLoginSuccessCallback", &Call<U, &U::onLoginSuccessCallback>},
    Route{"onLoginSuccessCallbackIOS", &Call<U, &U::onLoginSuccessCallbackIOS>},
    Route{"onLoginFaildCallback", &Call<U, &U::onLoginFaildCallback>},
    Route{"onLoginFaildCallbackIOS", &Call<U, &U::onLoginFaildCallbackIOS>},
    Route{"onSwitchLoginSuccessCallback", &Call<U, &U::onSwitchLoginSuccessCallback>},
    Route{"onSwitchLoginSuccessCallbackIOS", &Call<U, &U::onSwitchLoginSuccessCallbackIOS>},
    Route{"onSwitchLoginFaildCallback", &Call<U, &U::onSwitchLoginFaildCallback>},
    Route{"onSwitchLoginFaildCallbackIOS", &Call<U, &U::onSwitchLoginFaildCallbackIOS>},
};

// Exact, case-sensitive match. The result points into the constant table, so it stays valid; null
// means the name is unknown.
const Route* FindRoute(std::string_view method) {
  for (const Route& r : kRoutes)
    if (r.method == method) return &r;
  return nullptr;
}

}  // namespace

tt::GameObject* TavroSDKManager::Root() {
  if (tt::GameObject* root = m_Instance.get()) return root;
  // An existing object of that name is reused before a new one is created; only one created here
  // is marked to survive scene loads.
  tt::GameObject* root = tt::GameObject::Find(adsObjName);
  if (!root) {
    root = tt::GameObject::Create(adsObjName);
    tt::World::Get().DontDestroyOnLoad(root);
  }
  m_Instance = root;
  return root;
}

void TavroSDKManager::InitSDK() { Instance().InitTavroSDK(); }

void TavroSDKManager::InitTavroSDK() {
  tt::GameObject* root = Root();
  if (!root) {
    Log::DebugError("TavroSDKManager对象未找到");
    return;
  }
  // Repeated calls add no second copy of these managers.
  root->GetOrAddComponent<AdsManager>();
  root->GetOrAddComponent<IAPManager>();
  root->GetOrAddComponent<AppUserManager>();
  // The report manager may already sit on another object, so its instance is checked instead of
  // the root's components; GetOrAddComponent would look only at the root and could add a second
  // one.
  if (!ReportManager::Instance()) root->AddComponent<ReportManager>();
}

void TavroSDKManager::Receive(const std::string& method, const std::string& data) {
  const Route* route = FindRoute(method);
  if (!route) {
    // The unknown name comes from outside, so it passes through LogSafe; the later message uses
    // the table's own name.
    Log::DebugError("TavroSDK: unknown callback [" + Util::LogSafe(method) + "] dropped");
    return;
  }
  std::string dropped;
  // The parse is only a gate: its result is discarded and the receiver gets the original text. If
  // it rejects "[1]", the reason reads "not a JSON object (3 bytes)" and the receiver is not
  // called.
  if (!Util::ParseObject(data)) {
    dropped = "not a JSON object (" + std::to_string(data.size()) + " bytes)";
  } else if (!route->receive(data)) {
    dropped = std::string("its manager is not on ") + adsObjName;
  }
  if (dropped.empty()) return;
  Log::DebugError("TavroSDK: callback [" + std::string(route->method) + "] dropped: " + dropped);
  // Reached only for dropped callbacks. A dropped reward answer never gets to its handler, so the
  // flag is cleared here, or the game would still count the video as being watched.
  if (route->videoAnswer) TimeModule::IsLookVideo = false;
}

}  // namespace TavroSDK
