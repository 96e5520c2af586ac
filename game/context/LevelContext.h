#pragma once
// The level context: the one way the game's modules reach each other. Each
// interface below is what one kind of caller needs of another module, a few
// methods named for that need; the modules that own the answers implement them
// (most of them directly, on their own logic object). The logic hub owns the
// context, builds it once with the level's objects, and hands it to the ball,
// obstacle, rule and panel objects when they are made; they keep it for their
// life. A slot the hub left empty is a programming error: the accessors assert,
// and the wiring test asks `Missing()` of the fully built game.
//
// Modules below the hub (balls, obstacles, rules) see each other only through
// these interfaces; entities are passed as `EntityPhysic` where the module that
// owns them is not the caller's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Math.h"

namespace TXTData {
struct TLevelPos;
}
namespace tt {
class Transform;
}

namespace game {

class Ball;
class BallBox;
class EntityPhysic;
class Obstacle;
enum class EffectType : int32_t;
enum class ItemType : int32_t;
enum class PropType : int32_t;

// ---- the game state ----

// What play asks of the game state machine.
class IPlayState {
 public:
  virtual ~IPlayState() = default;
  // `Running`: input, energy, the aim line and combo banners are live.
  virtual bool IsRunning() const = 0;
  // `GameWin`: idle balls go off.
  virtual bool IsGameWin() const = 0;
  // `GameOver`: the level's result stands.
  virtual bool IsGameOver() const = 0;
};

// The state switches the board and the panels ask for.
class IFlowRequests {
 public:
  virtual ~IFlowRequests() = default;
  virtual void EnterLastStep() = 0;  // the last ball was dropped
  virtual void ToRunning() = 0;      // extra balls bought
  virtual void ToGameFail() = 0;
  virtual void ToLoading() = 0;  // play the current level
  // Back to the town; `index` says why (0 left, 2 retry, 3 won).
  virtual void ToBuild(int32_t index, bool doComeBack) = 0;
};

// ---- the level's rules ----

// The level being played, as the board and the panels ask it.
class ILevelInfo {
 public:
  virtual ~ILevelInfo() = default;
  virtual int32_t LevelID() const = 0;
  virtual int32_t StepsLeft() const = 0;
  // The level's size factor for every ball.
  virtual float BallScale() const = 0;
};

// What the ball logic asks of the rules while it deals, drops and merges.
class IBallRules {
 public:
  virtual ~IBallRules() = default;
  virtual int32_t DealBallValue() = 0;
  // Spends a step for a drop; false when none is left.
  virtual bool CutStep() = 0;
  // The one offer of extra balls is still open.
  virtual bool ExtraBallsOffered() const = 0;
  virtual void AddScore(int32_t _score) = 0;
};

// The level's elimination targets, as balls and obstacles that reach them ask.
class ILevelTargets {
 public:
  virtual ~ILevelTargets() = default;
  // An open target (remaining count above 0) and its HUD slot.
  virtual bool ISTarget(int32_t _id, int32_t& _index) const = 0;
  virtual void CutTargetCount(int32_t _id) = 0;
  virtual void RefeshTargetView(int32_t _targetid) = 0;
};

// Draws from the level's tables for holes and bonus balls; -1 when none.
class ILevelDraws {
 public:
  virtual ~ILevelDraws() = default;
  virtual int32_t RandomHoleBallID() = 0;
  virtual int32_t RandomHoleBallValue() = 0;
  // A random special ball's item id; false when the draw gives none.
  virtual bool RandomSpecialBallID(int32_t& _itemID) = 0;
};

// What the panels show and change of the level.
class IPanelLevel {
 public:
  using Targets = std::vector<std::pair<int32_t, int32_t>>;  // item id -> remaining, by HUD slot
  virtual ~IPanelLevel() = default;
  virtual const Targets& EliminateTargets() const = 0;
  virtual int32_t GetStar() const = 0;
  virtual int32_t Score() const = 0;
  virtual void SetStep(int32_t num) = 0;
  virtual void SetLevelID(int32_t _levelID, int32_t _star) = 0;
  // Reads the current level's row, then answers whether it can be played.
  virtual void RefeshLevel(std::function<void(bool loaded)> _back) = 0;
};

// What the end-of-level bonus asks of the rules.
class IBonusRules {
 public:
  virtual ~IBonusRules() = default;
  // Spends a leftover step; false when none is left.
  virtual bool WinCutStep() = 0;
  virtual void SetStep(int32_t num) = 0;
};

// ---- balls ----

// The special balls of the level being played, by kind: dynamite, rocket, star,
// bottle, gold, trophy.
struct SpecialBallCounts {
  static constexpr int kKinds = 6;
  // 0 ... 5 for 11001 ... 11005 and 12010, -1 for other types.
  static constexpr int Index(int32_t type) {
    return type >= 11001 && type <= 11005 ? static_cast<int>(type - 11001) : type == 12010 ? 5 : -1;
  }
  int32_t created[kKinds] = {};
  int32_t setOff[kKinds] = {};
};

// The ball logic, as balls, special balls and the energy bonus ask it: the owner
// every ball it hands out reaches.
class IBallBoard {
 public:
  virtual ~IBallBoard() = default;
  virtual std::shared_ptr<Ball> CreateABall(int32_t value) = 0;
  virtual std::shared_ptr<Ball> CreateABall(int32_t id, int32_t value) = 0;
  virtual void AddActiveBall(const std::shared_ptr<Ball>& ball) = 0;
  virtual void RemoveBall(Ball* ball) = 0;
  virtual Ball* ChangeValue(Ball* ball, int32_t value) = 0;
  virtual void StartDoubleHit(tt::Vector3 pos, int32_t ballValue, int32_t score, bool addEnergy) = 0;
  // Merges in the running combo (0 when none runs).
  virtual int32_t DoubleHit() const = 0;
  // Special balls: a uniformly random ball on the board (null when none), the box
  // of a value (null for other values), an idle numbered ball of 2 ... 32 now
  // set aside for a change (null when none), and where the last merge happened.
  virtual Ball* GetRandomBall() const = 0;
  virtual BallBox* GetBallBox(int32_t value) = 0;
  virtual Ball* GetNeedSpecialBall() = 0;
  virtual tt::Vector3 LastCompoundPos() const = 0;
  // A special ball of `ballType` goes off; what went on in this level so far.
  virtual void SpecialWentOff(int32_t ballType) = 0;
  virtual const SpecialBallCounts& SpecialCounts() const = 0;
};

// What obstacles ask of the balls. Balls are pooled entities; null means "no ball".
class IObstacleBalls {
 public:
  virtual ~IObstacleBalls() = default;
  virtual EntityPhysic* CreateABall(int32_t _id, int32_t _value) = 0;
  virtual void AddActiveBall(EntityPhysic* ball) = 0;
  virtual void SetBallIdle(EntityPhysic* ball) = 0;
  // The ball's own target and lock check after it was set free.
  virtual void CheckTargetBall(EntityPhysic* ball, bool _isTrophy) = 0;
  virtual void ChangeValue(EntityPhysic* ball, int32_t _value) = 0;
  // Ball type id (11001 and up are special balls, 12010 the trophy) and value.
  virtual int32_t BallTypeOf(const EntityPhysic* ball) const = 0;
  virtual int32_t BallValueOf(const EntityPhysic* ball) const = 0;
  // The ball table: the size of a ball of `_value` (always positive: a value without
  // a row gets the size of the nearest one), and the value of a ball item id.
  virtual float GetScaleByValue(int32_t _value) const = 0;
  virtual int32_t GetValueByID(int32_t _id) const = 0;
};

// The pipeline at the top of the board, as the HUD's touches and the tutorial ask
// it: deal, aim, drop, and hide the waiting balls while the board moves.
class IBallPipeline {
 public:
  virtual ~IBallPipeline() = default;
  virtual void StartDeal() = 0;
  // False when x had to be clamped to a wall, or there is no current ball.
  virtual bool UpdateCurrentBallPos(float offsetX) = 0;
  virtual void ResetBallStartPos() = 0;
  virtual void UndoBall() = 0;
  virtual void HideBall() = 0;
  virtual void ShowHelpBall() = 0;
};

// ---- obstacles ----

// The obstacle logic, as its own obstacles ask it.
class IObstacleOwner {
 public:
  virtual ~IObstacleOwner() = default;
  virtual std::shared_ptr<Obstacle> CreateObstalce(const TXTData::TLevelPos& row, bool add) = 0;
  virtual void AddObstacle(Obstacle* obs) = 0;
  virtual void RemoveObstacle(Obstacle* obs) = 0;
  virtual void ResfeshIronChainState() = 0;
};

// What balls ask of the obstacles.
class IBallObstacles {
 public:
  virtual ~IBallObstacles() = default;
  virtual void RemoveSceneEntityObs(EntityPhysic* entity) = 0;
  // Every hole counts a dropped ball.
  virtual void AddHole() = 0;
  virtual bool IsIceObstacle(const EntityPhysic* entity) const = 0;
  // A live lock of `value` no ball flies to yet, now claimed; null when none.
  virtual EntityPhysic* ClaimLock(int32_t value) = 0;
  // The claimed lock's ball has arrived: true when the lock opened.
  virtual bool OpenLock(EntityPhysic* lock) = 0;
  // A rocket's targets: a random obstacle of a kind that is an open level target,
  // else a random entity the layout placed; null when there is none.
  virtual EntityPhysic* GetTagrgetObstacle() = 0;
  virtual EntityPhysic* RandomTagrgetObstacle() = 0;
};

// ---- the rest of the board ----

// What merges and the settling board ask of the energy meter.
class IEnergyMeter {
 public:
  virtual ~IEnergyMeter() = default;
  virtual void AddCompoundEnergy(int32_t ballValue) = 0;
  virtual void AddDoubleHitEnergy(int32_t hits) = 0;
  virtual void RefeshSlider() = 0;
  // False while energy is still on its way (the end-of-level bonus runs).
  virtual bool CheckStability() = 0;
};

// The effects and short banners the balls play (the effect managers in the game;
// a recorder in tests).
class IBoardEffects {
 public:
  virtual ~IBoardEffects() = default;
  // A 3-D effect at `pos` for `seconds`.
  virtual void PlayEffect(EffectType type, tt::Vector3 pos, tt::Quaternion rot, float seconds) = 0;
  // The banner entity of `itemId` at `pos` for `seconds`.
  virtual void ShowBanner(int32_t itemId, tt::Vector3 pos, float seconds) = 0;
};

// What the panels ask of the energy meter.
class IEnergyPanel {
 public:
  virtual ~IEnergyPanel() = default;
  virtual void ShowEnergySphere(tt::Transform* sphere) = 0;
  // The meter's fill as a fraction of a full meter (may exceed 1), and the number
  // of full meters spent on special balls in this level (the energy guide's cue).
  virtual float EnergyFill() const = 0;
  virtual int32_t SpecialsFromEnergy() const = 0;
  virtual void SetGameWin(bool on) = 0;
  // The leftover steps turn into bonus balls.
  virtual void GameWinWithStep() = 0;
};

// The balls taken into the level before it starts.
class IPreparedBalls {
 public:
  virtual ~IPreparedBalls() = default;
  // The next prepared item (one fewer of it); false when none is left.
  virtual bool SubPrePareBall(int32_t& _id) = 0;
  // Extra steps taken into the level.
  virtual int32_t m_CacheStep() const = 0;
};

// What the main screen and the goals panel ask of the prepared balls.
class IPreparePanel {
 public:
  virtual ~IPreparePanel() = default;
  virtual void Ready() = 0;
  virtual bool AddPrePareBall(ItemType _ItemType, int32_t _addcount) = 0;
  virtual bool SubPrePareBall(ItemType _ItemType) = 0;
  virtual void SetPrePareType(ItemType _type) = 0;
  // The item the goals panel worked on last (the item shop sells it).
  virtual ItemType PrePareType() const = 0;
};

// The board scene: the step counter on the board top, the ball tube, the tutorial.
class IBoardScene {
 public:
  virtual ~IBoardScene() = default;
  virtual void StartCutStep(float stepTime) = 0;
  virtual void RefeshStepText() = 0;
  virtual void PipelineAnimation() = 0;
  // The tutorial's next stage (a lock opened in level 1).
  virtual void OpenLock() = 0;
  // The backdrop that dims the board while a prop is aimed.
  virtual void SetPropBGState(bool state) = 0;
  // The board camera shakes (an explosion): seconds, strength, vibrato, randomness.
  virtual void ShakeCamera(float duration, float strength, int32_t vibrato, float randomness) = 0;
};

// What the panels ask of the board as a whole and of the town.
class IBoardControl {
 public:
  virtual ~IBoardControl() = default;
  // Tears the board down (the level is over or left).
  virtual void ResetAllEntity() = 0;
  // Touches move the town.
  virtual void SetControlBuild(bool on) = 0;
  // The town visit ends.
  virtual void ClosBuildLogic() = 0;
};

// What the town's panels ask of the town: the star chest and the main screen start
// placing the queued building, the build panel confirms it.
class ITown {
 public:
  virtual ~ITown() = default;
  // Offers the building a won level queued (the build panel in place of the main
  // screen); with nothing queued, the main screen with play working. Nothing changes
  // while a building is already on offer.
  virtual void ShowCreate() = 0;
  // The building being placed stands on free cells of the grid.
  virtual bool CanConfirm() const = 0;
  // Places it; false (nothing changes) when none is being placed or it does not fit.
  virtual bool AddNowBuild() = 0;
};

// What the panels ask of the hearts.
class IHearts {
 public:
  virtual ~IHearts() = default;
  virtual void ConsumePower() = 0;
  // The time to the next heart ("mm:ss", or the full text); empty before the first tick.
  virtual const std::string& GetTime() const = 0;
};

// ---- props ----

// What a prop asks of the balls and obstacles it aims at and strikes.
class IPropTargets {
 public:
  virtual ~IPropTargets() = default;
  virtual bool IsObstacle(const EntityPhysic* e) const = 0;
  // Still in play: an obstacle not broken, breaking up or back in its pool; a ball
  // not merged away or leaving the board.
  virtual bool Standing(const EntityPhysic* e) const = 0;
  // A numbered ball (the wand doubles those; it strikes special balls).
  virtual bool IsNumberBall(const EntityPhysic* e) const = 0;
  // Doubles a numbered ball's value; nothing for a ball no longer on the board.
  virtual void Upgrade(EntityPhysic* ball) = 0;
};

// What the HUD's prop bar, the prop panel and the prop shop ask of the props.
class IPropUse {
 public:
  virtual ~IPropUse() = default;
  // Starts aiming with a prop; false when nothing started (not in play, a prop in
  // use, none in stock).
  virtual bool CreateAProp(PropType type) = 0;
  // A prop is being aimed or is striking.
  virtual bool InUse() const = 0;
  // The prop panel's hit and close buttons; each acts only while aiming.
  virtual void Attack() = 0;
  virtual void ResetProp() = 0;
  // The prop in use, or the one the player last asked for (the prop shop sells it).
  virtual void SetPropType(PropType type) = 0;
  virtual PropType CurrentPropType() const = 0;
};

// ---- the panels ----

// What the level rules ask of the HUD and the level's banners.
class ILevelHud {
 public:
  virtual ~ILevelHud() = default;
  virtual void RefeshEliminateTarget(int32_t index, int32_t count) = 0;
  virtual void ProgressBar(float fill) = 0;
  virtual void OpenLastTenBall() = 0;
  virtual void OpenOneGoal() = 0;
};

// What balls and obstacles flying to a target ask of the HUD.
class ITargetSlots {
 public:
  virtual ~ITargetSlots() = default;
  // World point of target slot `index`.
  virtual tt::Vector3 EliminateTargetPos(int32_t index) const = 0;
};

// What the ball logic and the tutorial ask of the HUD's touch handling.
class IDropControl {
 public:
  virtual ~IDropControl() = default;
  virtual bool HudExists() const = 0;
  // A release is forwarded only while set.
  virtual void SetCanDrop(bool on) = 0;
  // Touches are ignored while set (the tutorial's stage change).
  virtual void SetLimitOperation(bool on) = 0;
  // Level 1's finger guide goes with the first drop.
  virtual void DisposeFingerGuide() = 0;
};

// What merges ask of the HUD: the points they scored, floating up from `pos`;
// `combo` is the merge's place in the running combo (1 for a lone merge).
class IPointsDisplay {
 public:
  virtual ~IPointsDisplay() = default;
  virtual void ShowPoints(tt::Vector3 pos, int32_t points, int32_t combo) = 0;
};

// What obstacles ask of the HUD's bands (the tutorial's lock).
class IHudBands {
 public:
  virtual ~IHudBands() = default;
  virtual void AllLandLeave() = 0;
  virtual void AllLandCome() = 0;
};

// What the hearts ask of the panels that show them.
class IHeartViews {
 public:
  virtual ~IHeartViews() = default;
  // The main screen's or the heart panel's controller exists.
  virtual bool HasHeartViews() const = 0;
};

// What the props ask of the prop panel and of the HUD around it.
class IPropPanels {
 public:
  virtual ~IPropPanels() = default;
  virtual void OpenPropView(PropType type) = 0;
  // While the pointer is held on the prop panel: the board point under it (at the
  // board's depth). False otherwise.
  virtual bool AimPoint(tt::Vector3& world) const = 0;
  // Whether the prop would hit anything: the hit button is usable exactly then.
  virtual void IsCheck(bool any) = 0;
  virtual void DisposePropView() = 0;
  // The use is over: the HUD opens again and its bands slide back.
  virtual void PropEnded() = 0;
  // The HUD's count of prop item `id`.
  virtual void RefeshProp(int32_t id) = 0;
};

// What the energy guide asks of the HUD: the meter's lock goes when the player
// presses the guide's unlock button.
class IEnergyLock {
 public:
  virtual ~IEnergyLock() = default;
  virtual void EnergyLockEnable() = 0;
};

// What the town asks of the panels over it: the main screen and the build panel.
class ITownPanels {
 public:
  virtual ~ITownPanels() = default;
  virtual void OpenMainScreen(bool doComeBack) = 0;
  virtual void CloseMainScreen() = 0;
  virtual void OpenBuildView() = 0;
  virtual void CloseBuildView() = 0;
  // The play button after a won level waits for the new building.
  virtual void SetPlayInteractable(bool on) = 0;
};

// The panels' side of the context: the flow hands it to the hub, which completes
// the context with it.
struct PanelLinks {
  ILevelHud* levelHud = nullptr;
  ITargetSlots* targetSlots = nullptr;
  IDropControl* drop = nullptr;
  IPointsDisplay* points = nullptr;
  IHudBands* bands = nullptr;
  IHeartViews* heartViews = nullptr;
  IPropPanels* propPanels = nullptr;
  ITownPanels* townPanels = nullptr;
  IEnergyLock* energyLock = nullptr;
};

class LevelContext {
 public:
  IPlayState& Play() const { return Need(play, "play"); }
  IFlowRequests& Flow() const { return Need(flow, "flow"); }
  ILevelInfo& Level() const { return Need(level, "level"); }
  IBallRules& BallRules() const { return Need(ballRules, "ballRules"); }
  ILevelTargets& Targets() const { return Need(targets, "targets"); }
  ILevelDraws& Draws() const { return Need(draws, "draws"); }
  IPanelLevel& PanelLevel() const { return Need(panelLevel, "panelLevel"); }
  IBonusRules& BonusRules() const { return Need(bonusRules, "bonusRules"); }
  IBallBoard& Balls() const { return Need(balls, "balls"); }
  IObstacleBalls& ObstacleBalls() const { return Need(obstacleBalls, "obstacleBalls"); }
  IBallPipeline& Pipeline() const { return Need(pipeline, "pipeline"); }
  IObstacleOwner& Obstacles() const { return Need(obstacles, "obstacles"); }
  IBallObstacles& BallObstacles() const { return Need(ballObstacles, "ballObstacles"); }
  IEnergyMeter& Energy() const { return Need(energy, "energy"); }
  IEnergyPanel& EnergyPanel() const { return Need(energyPanel, "energyPanel"); }
  IBoardEffects& Effects() const { return Need(effects, "effects"); }
  IPreparedBalls& Prepared() const { return Need(prepared, "prepared"); }
  IPreparePanel& PreparePanel() const { return Need(preparePanel, "preparePanel"); }
  IBoardScene& Scene() const { return Need(scene, "scene"); }
  IBoardControl& Board() const { return Need(board, "board"); }
  IHearts& Hearts() const { return Need(hearts, "hearts"); }
  IPropTargets& PropTargets() const { return Need(propTargets, "propTargets"); }
  IPropUse& Props() const { return Need(props, "props"); }
  ITown& Town() const { return Need(town, "town"); }
  ILevelHud& LevelHud() const { return Need(panels.levelHud, "levelHud"); }
  ITargetSlots& TargetSlots() const { return Need(panels.targetSlots, "targetSlots"); }
  IDropControl& Drop() const { return Need(panels.drop, "drop"); }
  IPointsDisplay& Points() const { return Need(panels.points, "points"); }
  IHudBands& Bands() const { return Need(panels.bands, "bands"); }
  IHeartViews& HeartViews() const { return Need(panels.heartViews, "heartViews"); }
  IPropPanels& PropPanels() const { return Need(panels.propPanels, "propPanels"); }
  ITownPanels& TownPanels() const { return Need(panels.townPanels, "townPanels"); }
  IEnergyLock& EnergyLock() const { return Need(panels.energyLock, "energyLock"); }

  // The names of the slots left empty, in declaration order.
  std::vector<std::string> Missing() const;

  IPlayState* play = nullptr;
  IFlowRequests* flow = nullptr;
  ILevelInfo* level = nullptr;
  IBallRules* ballRules = nullptr;
  ILevelTargets* targets = nullptr;
  ILevelDraws* draws = nullptr;
  IPanelLevel* panelLevel = nullptr;
  IBonusRules* bonusRules = nullptr;
  IBallBoard* balls = nullptr;
  IObstacleBalls* obstacleBalls = nullptr;
  IBallPipeline* pipeline = nullptr;
  IObstacleOwner* obstacles = nullptr;
  IBallObstacles* ballObstacles = nullptr;
  IEnergyMeter* energy = nullptr;
  IEnergyPanel* energyPanel = nullptr;
  IBoardEffects* effects = nullptr;
  IPreparedBalls* prepared = nullptr;
  IPreparePanel* preparePanel = nullptr;
  IBoardScene* scene = nullptr;
  IBoardControl* board = nullptr;
  IHearts* hearts = nullptr;
  IPropTargets* propTargets = nullptr;
  IPropUse* props = nullptr;
  ITown* town = nullptr;
  PanelLinks panels;

 private:
  template <class T>
  static T& Need(T* slot, const char* name) {
    TT_ASSERT_MSG(slot, name);
    return *slot;
  }
};

}  // namespace game
