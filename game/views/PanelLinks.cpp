/*
 * Forwards the level's calls to whichever panel controllers exist at that moment. One object
 * implements all nine interfaces and looks its controller up again on each call, so it holds no
 * pointer that could outlive a disposed panel. Calls on a controller are guarded by a null check,
 * while opening, closing and disposing go straight to that controller's UIManager.
 */
#include "game/views/PanelLinks.h"

#include "Frame/ui/UIManager.h"
#include "game/views/GameRunView.h"
#include "game/views/GuideView.h"
#include "game/views/LastTenBallView.h"
#include "game/views/MainView.h"
#include "game/views/OneGoalView.h"
#include "game/views/PanelStubs.h"
#include "game/views/PropView.h"
#include "game/views/TownViews.h"

namespace game {

namespace views {

namespace {

// Can be null, so callers test the result before each use and do not keep it.
GameRunViewCtrl* Hud() { return UIManager<GameRunViewCtrl>::ViewCtrl(); }

class Links final : public ILevelHud,
                    public ITargetSlots,
                    public IDropControl,
                    public IPointsDisplay,
                    public IHudBands,
                    public IHeartViews,
                    public IPropPanels,
                    public ITownPanels,
                    public IEnergyLock {
 public:
  // ---- the level's rules ----
  void RefeshEliminateTarget(int32_t index, int32_t count) override {
    if (GameRunViewCtrl* hud = Hud()) hud->RefeshEliminateTarget(index, count);
  }
  void ProgressBar(float fill) override {
    if (GameRunViewCtrl* hud = Hud()) hud->ProgressBar(fill);
  }
  void OpenLastTenBall() override { UIManager<LastTenBallViewCtrl>::OpenFrom(); }
  void OpenOneGoal() override { UIManager<OneGoalViewCtrl>::OpenFrom(); }

  // ---- flights to a target ----
  tt::Vector3 EliminateTargetPos(int32_t index) const override {
    GameRunViewCtrl* hud = Hud();
    return hud ? hud->EliminateTargetPos(index) : tt::Vector3{0, 8, 0};
  }

  // ---- the drop switch ----
  bool HudExists() const override { return Hud() != nullptr; }
  void SetCanDrop(bool on) override {
    if (GameRunViewCtrl* hud = Hud()) hud->SetCanDrop(on);
  }
  void SetLimitOperation(bool on) override {
    if (GameRunViewCtrl* hud = Hud()) hud->LimitOperation = on;
  }
  void DisposeFingerGuide() override { UIManager<FingerGuideViewCtrl>::DisposeFrom(); }

  // ---- merge points ----
  void ShowPoints(tt::Vector3 pos, int32_t points, int32_t combo) override {
    if (GameRunViewCtrl* hud = Hud()) hud->ShowPoints(pos, points, combo);
  }

  // ---- the bands ----
  void AllLandLeave() override {
    if (GameRunViewCtrl* hud = Hud()) hud->AllLandLeave();
  }
  void AllLandCome() override {
    if (GameRunViewCtrl* hud = Hud()) hud->AllLandCome();
  }

  // ---- hearts ----
  bool HasHeartViews() const override {
    // Either controller is enough, and it only has to exist: whether its view is open is not
    // looked at.
    return UIManager<MainViewCtrl>::ViewCtrl() || UIManager<HeartViewCtrl>::ViewCtrl();
  }

  // ---- the prop panel ----
  void OpenPropView(PropType type) override { UIManager<PropViewCtrl>::OpenFrom({static_cast<int32_t>(type)}); }
  bool AimPoint(tt::Vector3& world) const override {
    PropViewCtrl* panel = UIManager<PropViewCtrl>::ViewCtrl();
    // On false the caller's world is left as it was, since the panel writes it only after its own
    // checks pass.
    return panel && panel->AimPoint(world);
  }
  void IsCheck(bool any) override {
    if (PropViewCtrl* panel = UIManager<PropViewCtrl>::ViewCtrl()) panel->IsCheck(any);
  }
  void DisposePropView() override { UIManager<PropViewCtrl>::DisposeFrom(); }
  void PropEnded() override {
    // The test keeps a prop that ends after the HUD has gone from opening the HUD anew.
    if (Hud()) UIManager<GameRunViewCtrl>::OpenFrom({true, false});
  }
  void RefeshProp(int32_t id) override {
    if (GameRunViewCtrl* hud = Hud()) hud->RefeshProp(id);
  }

  // ---- the town ----
  void OpenMainScreen(bool doComeBack) override { UIManager<MainViewCtrl>::OpenFrom({doComeBack}); }
  void CloseMainScreen() override { UIManager<MainViewCtrl>::CloseFrom(); }
  void OpenBuildView() override { UIManager<BuildViewCtrl>::OpenFrom(); }
  void CloseBuildView() override { UIManager<BuildViewCtrl>::CloseFrom(); }
  void SetPlayInteractable(bool on) override {
    if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) main->SetPlayInteractable(on);
  }

  // ---- the energy guide ----
  void EnergyLockEnable() override {
    if (GameRunViewCtrl* hud = Hud()) hud->EnergyLockEnable();
  }
};

}  // namespace

PanelLinks Panels() {
  // Built on the first call and kept until the process ends, so the pointers handed out stay valid
  // from level to level.
  static Links links;
  // Each entry is the same object converted to the interface pointer expected at that place in
  // PanelLinks, so the order must follow that struct.
  return {&links, &links, &links, &links, &links, &links, &links, &links, &links};
}

}  // namespace views

}  // namespace game
