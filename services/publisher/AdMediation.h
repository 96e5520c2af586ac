#pragma once
// The ad mediation SDK as the game uses it: one rewarded-video and one
// interstitial placement, each loaded, asked whether it is ready and shown; every
// answer comes back to one listener. The mediation SDK is a platform component;
// on the desktop DesktopAdMediation stands in for it.
#include <cstdint>
#include <functional>
#include <string>

namespace TavroSDK {

enum class AdKind : int32_t { Rewarded = 0, Interstitial = 1 };
const char* AdKindName(AdKind kind);

class IAdListener {
 public:
  virtual ~IAdListener() = default;
  // A rewarded video was watched to its end: its reward is due.
  virtual void OnAdEarned(AdKind kind, const std::string& placement) = 0;
  // The ad left the screen (after earned, when it was).
  virtual void OnAdClosed(AdKind kind, const std::string& placement) = 0;
  // The ad could not be loaded or shown; no close follows.
  virtual void OnAdFailed(AdKind kind, const std::string& placement, const std::string& error) = 0;
};

class IAdMediation {
 public:
  virtual ~IAdMediation() = default;
  virtual void SetListener(IAdListener* listener) = 0;
  virtual void SetDebugLog(bool on) = 0;
  virtual void Init(const std::string& appId, const std::string& appKey) = 0;
  virtual void Load(AdKind kind, const std::string& placement) = 0;
  virtual bool IsReady(AdKind kind, const std::string& placement) const = 0;
  virtual void Show(AdKind kind, const std::string& placement) = 0;
};

// Where the desktop stand-in shows its ad: a panel the player sees, with a
// countdown of `seconds` before it can be closed. `finished` runs once, when the
// player closes it.
class IAdPanel {
 public:
  virtual ~IAdPanel() = default;
  virtual void ShowAd(AdKind kind, float seconds, std::function<void()> finished) = 0;
};

// The desktop stand-in: a load is ready `loadSeconds` of game time after it was
// asked for (0: at once); showing takes the loaded ad and puts the panel up for
// `showSeconds`; closing it reports earned (rewarded videos) and closed. Without a
// panel the ad ends at once. Settings: ads.desktop.loadSeconds, ads.desktop.showSeconds.
class DesktopAdMediation final : public IAdMediation {
 public:
  struct Timing {
    float loadSeconds = 0;
    float showSeconds = 0;
  };
  DesktopAdMediation(Timing timing, IAdPanel* panel) : timing_(timing), panel_(panel) {}

  void SetListener(IAdListener* listener) override { listener_ = listener; }
  void SetDebugLog(bool on) override { debug_ = on; }
  void Init(const std::string& appId, const std::string& appKey) override;
  void Load(AdKind kind, const std::string& placement) override;
  bool IsReady(AdKind kind, const std::string& placement) const override;
  void Show(AdKind kind, const std::string& placement) override;

  bool debugLog() const { return debug_; }

 private:
  struct Slot {
    std::string placement;
    double readyAt = -1;  // < 0: nothing loaded
  };
  Slot& SlotOf(AdKind kind) { return kind == AdKind::Rewarded ? rewarded_ : interstitial_; }
  const Slot& SlotOf(AdKind kind) const { return kind == AdKind::Rewarded ? rewarded_ : interstitial_; }
  void Finish(AdKind kind, const std::string& placement);

  Timing timing_;
  IAdPanel* panel_;
  IAdListener* listener_ = nullptr;
  bool debug_ = false;
  bool initialised_ = false;
  bool showing_ = false;
  Slot rewarded_, interstitial_;
};

}  // namespace TavroSDK
