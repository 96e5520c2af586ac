#pragma once
// A level context for one module's tests. The slots a test does not fill with the
// real objects it tests are answered by stand-ins that behave like a quiet game
// (nothing is a target, there is no lock, the HUD exists and shows nothing) and
// record what was asked of them, so the test reads back what its module asked of
// the others. The ball board, the obstacles' owner and the obstacles' view of the
// balls have no stand-in: a test that reaches them fills them itself.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "game/context/LevelContext.h"

namespace game::test {

// One entry per PlayEffect call. Rotation and duration are not kept, so a test can check which
// effect was played and where, but not for how long.
struct PlayedEffect {
  EffectType type;
  tt::Vector3 pos;
};

// An override here answers for every base that declares the same signature, so changing one can
// alter several slots at once. The recorded state belongs to the instance and nothing clears it; a
// fresh object per test keeps the counts apart.
class StandInContext : public IPlayState,
                       public IFlowRequests,
                       public ILevelInfo,
                       public IBallRules,
                       public ILevelTargets,
                       public ILevelDraws,
                       public IPanelLevel,
                       public IBonusRules,
                       public IBallPipeline,
                       public IBallObstacles,
                       public IEnergyMeter,
                       public IEnergyPanel,
                       public IBoardEffects,
                       public IPreparedBalls,
                       public IPreparePanel,
                       public IBoardScene,
                       public IBoardControl,
                       public IHearts,
                       public ILevelHud,
                       public ITargetSlots,
                       public IDropControl,
                       public IPointsDisplay,
                       public IHudBands,
                       public IHeartViews,
                       public IPropTargets,
                       public IPropUse,
                       public IPropPanels,
                       public ITown,
                       public ITownPanels,
                       public IEnergyLock {
 public:
  // Points every empty slot of `c` at a stand-in.
  void FillRest(LevelContext& c) {
    // The slot is taken as a reference to the pointer, so the assignment reaches the context
    // itself. A slot already set is kept, which lets real objects go in first and makes a second
    // fill change nothing.
    auto fill = [](auto*& slot, auto* standIn) {
      if (!slot) slot = standIn;
    };
    // Each base is a separate subobject with its own address, and the cast selects the one
    // matching the slot. A new interface needs a base, its overrides and a line here; without the
    // line its slot stays null.
    fill(c.play, static_cast<IPlayState*>(this));
    fill(c.flow, static_cast<IFlowRequests*>(this));
    fill(c.level, static_cast<ILevelInfo*>(this));
    fill(c.ballRules, static_cast<IBallRules*>(this));
    fill(c.targets, static_cast<ILevelTargets*>(this));
    fill(c.draws, static_cast<ILevelDraws*>(this));
    fill(c.panelLevel, static_cast<IPanelLevel*>(this));
    fill(c.bonusRules, static_cast<IBonusRules*>(this));
    fill(c.pipeline, static_cast<IBallPipeline*>(this));
    fill(c.ballObstacles, static_cast<IBallObstacles*>(this));
    fill(c.energy, static_cast<IEnergyMeter*>(this));
    fill(c.energyPanel, static_cast<IEnergyPanel*>(this));
    fill(c.effects, static_cast<IBoardEffects*>(this));
    fill(c.prepared, static_cast<IPreparedBalls*>(this));
    fill(c.preparePanel, static_cast<IPreparePanel*>(this));
    fill(c.scene, static_cast<IBoardScene*>(this));
    fill(c.board, static_cast<IBoardControl*>(this));
    fill(c.hearts, static_cast<IHearts*>(this));
    fill(c.panels.levelHud, static_cast<ILevelHud*>(this));
    fill(c.panels.targetSlots, static_cast<ITargetSlots*>(this));
    fill(c.panels.drop, static_cast<IDropControl*>(this));
    fill(c.panels.points, static_cast<IPointsDisplay*>(this));
    fill(c.panels.bands, static_cast<IHudBands*>(this));
    fill(c.panels.heartViews, static_cast<IHeartViews*>(this));
    fill(c.propTargets, static_cast<IPropTargets*>(this));
    fill(c.props, static_cast<IPropUse*>(this));
    fill(c.panels.propPanels, static_cast<IPropPanels*>(this));
    fill(c.town, static_cast<ITown*>(this));
    fill(c.panels.townPanels, static_cast<ITownPanels*>(this));
    fill(c.panels.energyLock, static_cast<IEnergyLock*>(this));
  }

  // ---- game state ----
  bool IsRunning() const override { return running; }
  bool IsGameWin() const override { return gameWin; }
  bool IsGameOver() const override { return gameOver; }
  // Requests are only logged and never change the state flags: after ToGameFail the list ends in
  // "GameFail" while gameOver is still false. A test that wants the new state sets the flag
  // itself.
  void EnterLastStep() override { requests.push_back("LastStep"); }
  void ToRunning() override { requests.push_back("Running"); }
  void ToGameFail() override { requests.push_back("GameFail"); }
  void ToLoading() override { requests.push_back("Loading"); }
  void ToBuild(int32_t index, bool doComeBack) override {
    // ToBuild(3, true) is logged as "Build 3 true", so one string comparison checks both
    // arguments.
    requests.push_back("Build " + std::to_string(index) + (doComeBack ? " true" : " false"));
  }
  bool running = true, gameWin = false, gameOver = false;
  // All kinds of request share one list, so their relative order can be checked too.
  std::vector<std::string> requests;

  // ---- the level's rules ----
  int32_t LevelID() const override { return levelId; }
  int32_t StepsLeft() const override { return steps; }
  float BallScale() const override { return ballScale; }
  int32_t DealBallValue() override { return 2; }
  // The comma expression lowers the count and yields true. With steps at 1 the first call leaves 0
  // and returns true, the next returns false, and the count never goes below zero here. The
  // default of 0 refuses the first cut.
  bool CutStep() override { return steps > 0 && (--steps, true); }
  bool ExtraBallsOffered() const override { return extraBallsOffered; }
  void AddScore(int32_t s) override { score += s; }
  bool ISTarget(int32_t, int32_t& index) const override {
    // The index is written even though the answer is false, so a caller never reads an
    // uninitialised value.
    index = 0;
    return false;
  }
  void CutTargetCount(int32_t id) override { targetCuts.push_back(id); }
  void RefeshTargetView(int32_t) override {}
  // The draws are fixed, which keeps a test's result free of chance.
  int32_t RandomHoleBallID() override { return -1; }
  int32_t RandomHoleBallValue() override { return -1; }
  bool RandomSpecialBallID(int32_t&) override { return false; }
  const Targets& EliminateTargets() const override { return targets; }
  int32_t GetStar() const override { return stars; }
  int32_t Score() const override { return score; }
  void SetStep(int32_t num) override { steps = num; }
  void SetLevelID(int32_t id, int32_t) override { levelId = id; }
  // The callback runs with true before this call returns, so a module sees the refresh finish
  // inside its own call. The check is needed because calling an empty std::function throws.
  void RefeshLevel(std::function<void(bool)> back) override {
    if (back) back(true);
  }
  // Uses the same counter as CutStep: with steps at 3, one CutStep and two WinCutStep calls
  // succeed and a fourth call of either returns false.
  bool WinCutStep() override { return steps > 0 && (--steps, true); }
  int32_t levelId = 0, steps = 0, score = 0, stars = 0;
  float ballScale = 1;
  bool extraBallsOffered = true;
  Targets targets;
  std::vector<int32_t> targetCuts;

  // ---- the ball pipeline ----
  void StartDeal() override { ++deals; }
  bool UpdateCurrentBallPos(float) override { return true; }
  void ResetBallStartPos() override {}
  void UndoBall() override { ++drops; }
  void HideBall() override { ++ballsHidden; }
  void ShowHelpBall() override { ++ballsShown; }
  int deals = 0, drops = 0, ballsHidden = 0, ballsShown = 0;

  // ---- obstacles, as balls ask them ----
  void RemoveSceneEntityObs(EntityPhysic*) override {}
  void AddHole() override { ++holes; }
  bool IsIceObstacle(const EntityPhysic*) const override { return false; }
  EntityPhysic* ClaimLock(int32_t) override { return nullptr; }
  bool OpenLock(EntityPhysic*) override { return false; }
  // The two lookups answer from separate fields, so a test can tell which one its module used.
  // Both are null until set, and the pointers are not owned here.
  EntityPhysic* GetTagrgetObstacle() override { return targetObstacle; }
  EntityPhysic* RandomTagrgetObstacle() override { return sceneObstacle; }
  int holes = 0;
  EntityPhysic* targetObstacle = nullptr;
  EntityPhysic* sceneObstacle = nullptr;

  // ---- energy ----
  void AddCompoundEnergy(int32_t v) override { energy.push_back(v); }
  void AddDoubleHitEnergy(int32_t n) override { comboEnergy.push_back(n); }
  void RefeshSlider() override {}
  bool CheckStability() override { return energyStable; }
  void ShowEnergySphere(tt::Transform*) override { ++spheresShown; }
  float EnergyFill() const override { return 0; }
  int32_t SpecialsFromEnergy() const override { return 0; }
  // Kept apart from gameWin, so telling the energy side about a win does not make IsGameWin true.
  void SetGameWin(bool on) override { energyGameWin = on; }
  void GameWinWithStep() override { ++winBonuses; }
  std::vector<int32_t> energy, comboEnergy;
  bool energyStable = true, energyGameWin = false;
  int spheresShown = 0, winBonuses = 0;

  // ---- effects ----
  void PlayEffect(EffectType type, tt::Vector3 pos, tt::Quaternion, float) override { effects.push_back({type, pos}); }
  void ShowBanner(int32_t id, tt::Vector3, float) override { banners.push_back(id); }
  std::vector<PlayedEffect> effects;
  std::vector<int32_t> banners;

  // ---- prepared balls ----
  bool SubPrePareBall(int32_t& id) override {
    if (prepared.empty()) return false;
    id = prepared.front();
    prepared.pop_front();
    return true;
  }
  // Set by the test alone; it does not follow the length of the prepared queue.
  int32_t m_CacheStep() const override { return cacheStep; }
  void Ready() override { ++prepareReady; }
  bool AddPrePareBall(ItemType, int32_t) override { return false; }
  // This overload refuses every type and leaves the queue untouched; only the overload with an id
  // output takes from it.
  bool SubPrePareBall(ItemType) override { return false; }
  void SetPrePareType(ItemType type) override { prepareType = type; }
  ItemType PrePareType() const override { return prepareType; }
  ItemType prepareType{};
  std::deque<int32_t> prepared;
  int32_t cacheStep = 0;
  int prepareReady = 0;

  // ---- the board scene, the board, the town, hearts ----
  void StartCutStep(float ms) override { rolls.push_back(ms); }
  void RefeshStepText() override { ++stepTextRefreshes; }
  void PipelineAnimation() override { ++pipelineAnimations; }
  // Distinct from the OpenLock that takes an obstacle: this one has no argument and counts a
  // stage, while the other counts nothing and returns false.
  void OpenLock() override { ++tutorialStages; }
  void SetPropBGState(bool on) override { propBackdrop = on; }
  void ShakeCamera(float duration, float, int32_t, float) override { shakes.push_back(duration); }
  std::vector<float> shakes;
  void ResetAllEntity() override { ++boardResets; }
  void SetControlBuild(bool on) override { townControl = on; }
  void ClosBuildLogic() override { ++townClosed; }
  void ConsumePower() override { ++heartsUsed; }
  // Returns a reference, so the text has to live in a member; a test that changes heartTime
  // changes what earlier callers see through their reference.
  const std::string& GetTime() const override { return heartTime; }
  std::vector<float> rolls;
  int stepTextRefreshes = 0, pipelineAnimations = 0, tutorialStages = 0, boardResets = 0, townClosed = 0,
      heartsUsed = 0;
  bool townControl = false, propBackdrop = false;
  std::string heartTime;

  // ---- the panels ----
  void RefeshEliminateTarget(int32_t index, int32_t count) override { shownTargets.emplace_back(index, count); }
  void ProgressBar(float fill) override { bar = fill; }
  void OpenLastTenBall() override { ++lastTenBanners; }
  void OpenOneGoal() override { ++oneGoalBanners; }
  // The same point for every index, so a test cannot tell slots apart by position.
  tt::Vector3 EliminateTargetPos(int32_t) const override { return slotPos; }
  bool HudExists() const override { return hud; }
  void SetCanDrop(bool on) override { canDrop = on; }
  void SetLimitOperation(bool on) override { limitOperation = on; }
  void DisposeFingerGuide() override { ++fingerGuidesDisposed; }
  void ShowPoints(tt::Vector3, int32_t points, int32_t) override { pointsShown.push_back(points); }
  void AllLandLeave() override { ++bandsLeft; }
  void AllLandCome() override { ++bandsCame; }
  bool HasHeartViews() const override { return heartViews; }
  std::vector<std::pair<int32_t, int32_t>> shownTargets;
  std::vector<int32_t> pointsShown;
  // Starts at -1 so that a bar never set differs from one set to 0.
  float bar = -1;
  int lastTenBanners = 0, oneGoalBanners = 0, fingerGuidesDisposed = 0, bandsLeft = 0, bandsCame = 0;
  tt::Vector3 slotPos{0, 8, 0};
  bool hud = true, canDrop = false, limitOperation = false, heartViews = false;

  // ---- props: nothing on the board is a prop's target, no prop starts ----
  bool IsObstacle(const EntityPhysic*) const override { return false; }
  bool Standing(const EntityPhysic*) const override { return true; }
  bool IsNumberBall(const EntityPhysic*) const override { return false; }
  void Upgrade(EntityPhysic*) override {}
  // The request is logged before it is refused, and propInUse does not change. A test that needs a
  // prop in use sets that field directly.
  bool CreateAProp(PropType type) override {
    propRequests.push_back(static_cast<int32_t>(type));
    return false;
  }
  bool InUse() const override { return propInUse; }
  void Attack() override { ++propAttacks; }
  void ResetProp() override { ++propResets; }
  // Stored as a number and cast back by CurrentPropType, so the type set last is the type read.
  void SetPropType(PropType type) override { propType = static_cast<int32_t>(type); }
  PropType CurrentPropType() const override { return static_cast<PropType>(propType); }
  void OpenPropView(PropType type) override { propViews.push_back(static_cast<int32_t>(type)); }
  // Reads the first point without removing it, unlike the prepared queue, so repeated calls give
  // the same point until the test changes the list. When the list is empty the output is not
  // written.
  bool AimPoint(tt::Vector3& world) const override {
    if (aim.empty()) return false;
    world = aim.front();
    return true;
  }
  void IsCheck(bool any) override { propCheck = any; }
  void DisposePropView() override { ++propViewsDisposed; }
  void PropEnded() override { ++propsEnded; }
  void RefeshProp(int32_t id) override { propCounts.push_back(id); }
  std::vector<int32_t> propRequests, propViews, propCounts;
  std::vector<tt::Vector3> aim;  // the held pointer's board point; empty: not held
  int32_t propType = 0;
  int propAttacks = 0, propResets = 0, propViewsDisposed = 0, propsEnded = 0;
  bool propCheck = false, propInUse = false;

  // ---- the town and its panels ----
  void ShowCreate() override { ++placementsOffered; }
  bool CanConfirm() const override { return placementFits; }
  // Counts only placements that fit: two calls with placementFits true and one with it false leave
  // the count at 2. CanConfirm reads the same flag, so the two answers agree.
  bool AddNowBuild() override {
    if (placementFits) ++placementsConfirmed;
    return placementFits;
  }
  // Keeps the flag of every opening in order, so the size of the list is also the number of
  // openings.
  void OpenMainScreen(bool doComeBack) override { mainOpened.push_back(doComeBack); }
  void CloseMainScreen() override { ++mainClosed; }
  void OpenBuildView() override { ++buildViewOpened; }
  void CloseBuildView() override { ++buildViewClosed; }
  // Only the last value is kept. It starts true, so a test that expects the button to be enabled
  // again should first see it go false.
  void SetPlayInteractable(bool on) override { playEnabled = on; }
  std::vector<bool> mainOpened;
  int placementsOffered = 0, placementsConfirmed = 0, mainClosed = 0, buildViewOpened = 0, buildViewClosed = 0;
  bool placementFits = true, playEnabled = true;

  // ---- the energy guide ----
  void EnergyLockEnable() override { ++energyUnlocks; }
  int energyUnlocks = 0;
};

}  // namespace game::test
