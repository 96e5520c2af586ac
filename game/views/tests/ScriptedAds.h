/*
 * Logs calls as lines of text and sends notifications straight to the listener, so a test steps
 * through an ad by hand. Show remembers the placement, and Earned, Closed or Failed then reports
 * it. SetListener has to come before those three.
 */
#pragma once
// A mediation SDK the test drives: which placements are ready, what was asked of
// it, and the notifications it sends when the test says so.
#include <string>
#include <vector>

#include "services/publisher/AdMediation.h"

namespace game::test {

class ScriptedAds final : public TavroSDK::IAdMediation {
 public:
  using AdKind = TavroSDK::AdKind;
  void SetListener(TavroSDK::IAdListener* l) override { listener = l; }
  void SetDebugLog(bool on) override { debugLog = on; }
  void Init(const std::string& id, const std::string&) override { calls.push_back("Init " + id); }
  void Load(AdKind kind, const std::string& placement) override {
    calls.push_back(std::string("Load ") + TavroSDK::AdKindName(kind) + " " + placement);
  }
  // The placement is ignored, and a kind other than Rewarded reads the interstitial flag.
  bool IsReady(AdKind kind, const std::string&) const override {
    return kind == AdKind::Rewarded ? videoReady : interstitialReady;
  }
  void Show(AdKind kind, const std::string& placement) override {
    calls.push_back(std::string("Show ") + TavroSDK::AdKindName(kind) + " " + placement);
    shown = placement;
  }
  // Compares whole lines, so the kind and placement must be spelled as Load and Show write them.
  int Count(const std::string& call) const {
    int n = 0;
    for (auto& c : calls) n += c == call;
    return n;
  }
  // Reports the last placement shown, of either kind, as a rewarded one; show the video last
  // before calling it.
  void Earned() { listener->OnAdEarned(AdKind::Rewarded, shown); }
  void Closed() { listener->OnAdClosed(AdKind::Rewarded, shown); }
  void Failed() { listener->OnAdFailed(AdKind::Rewarded, shown, "scripted"); }

  TavroSDK::IAdListener* listener = nullptr;
  bool videoReady = true;
  bool interstitialReady = true;
  bool debugLog = false;
  std::string shown;
  std::vector<std::string> calls;
};

}  // namespace game::test
