/*
 * Simulates an ad from load to close: Load stamps the game time at which a slot turns ready,
 * IsReady compares the clock with it, Show uses the slot up, and Finish tells the listener, called
 * by the panel or at once without one. Show sets showing_ and Finish clears it, so while one ad is
 * up neither kind is ready.
 */
#include "services/publisher/AdMediation.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace TavroSDK {

const char* AdKindName(AdKind kind) { return kind == AdKind::Rewarded ? "rewarded" : "interstitial"; }

void DesktopAdMediation::Init(const std::string& appId, const std::string&) {
  initialised_ = true;
  // The key stays out of the log, whatever the debug switch says.
  if (debug_) Log::Debug("desktop ads: initialised for app \"" + appId + "\"");
}

void DesktopAdMediation::Load(AdKind kind, const std::string& placement) {
  Slot& s = SlotOf(kind);
  // Another placement replaces the slot's ad and starts the wait again.
  if (s.readyAt >= 0 && s.placement == placement) return;  // one is already on its way
  s.placement = placement;
  s.readyAt = tt::Time::timeAsDouble() + timing_.loadSeconds;
  if (debug_) Log::Debug(std::string("desktop ads: loading ") + AdKindName(kind) + " \"" + placement + "\"");
}

bool DesktopAdMediation::IsReady(AdKind kind, const std::string& placement) const {
  const Slot& s = SlotOf(kind);
  return initialised_ && !showing_ && s.readyAt >= 0 && s.placement == placement &&
         tt::Time::timeAsDouble() >= s.readyAt;
}

void DesktopAdMediation::Show(AdKind kind, const std::string& placement) {
  if (!IsReady(kind, placement)) {
    if (listener_) listener_->OnAdFailed(kind, placement, "not ready");
    return;
  }
  SlotOf(kind).readyAt = -1;  // a shown ad is used up
  showing_ = true;
  if (debug_) Log::Debug(std::string("desktop ads: showing ") + AdKindName(kind) + " \"" + placement + "\"");
  if (!panel_) {
    Finish(kind, placement);
    return;
  }
  panel_->ShowAd(kind, timing_.showSeconds, [this, kind, placement] { Finish(kind, placement); });
}

void DesktopAdMediation::Finish(AdKind kind, const std::string& placement) {
  if (!showing_) return;
  // Cleared before the listener is called, so its callback can already show the other kind's
  // loaded ad.
  showing_ = false;
  if (!listener_) return;
  if (kind == AdKind::Rewarded) listener_->OnAdEarned(kind, placement);
  listener_->OnAdClosed(kind, placement);
}

}  // namespace TavroSDK
