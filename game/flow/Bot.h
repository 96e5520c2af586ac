#pragma once
// The bot: plays the game through the same touches a player makes. It presses,
// drags and releases on the HUD's board area (the scripted input source, so the
// HUD turns them into aim and drop messages) and taps panel buttons at their
// screen rectangles. Where to drop comes from a simple look at the heap: a column
// whose first contact is a ball of the same value (a merge), else the lowest heap.
//
// What it does is a list of steps per screen (the town with its main screen, a
// level with its panels), tried in order every frame until one acts or waits for
// its panel to settle. A session goes main screen -> play -> goals and hearts
// panels -> level -> result panel -> main screen -> next level, until the run's
// level budget (Launch::levels) is spent, hearts run out (when told to stop
// then), no level is left or its presses stop taking (stuck: a press is made only
// when it would reach its button, and counts by what it did). Launched into one
// level (Launch::level without Launch::levels), it stops when that level ends.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"

class ViewBase;
class ViewCtrl;
namespace tt {
class RectTransform;
}

namespace game {

class BallLogic;
class ObstacleLogic;
class LevelLogic;

class GameLogic;

class Bot : public tt::Component {
 public:
  static constexpr int kColumns = 17;
  static constexpr float kPixelsPerUnit = 50;  // the HUD moves the ball 0.02 units per pixel
  static constexpr int kDragFrames = 4;
  static constexpr int kPanelSettleFrames = 30;  // a panel's open animation
  // Presses that can have no effect are not made; when none could be made for this
  // long, or the same button took this many presses in a row, the screen is stuck
  // and the run ends as "stuck".
  static constexpr float kStuckSeconds = 60;
  static constexpr int kMaxRepeatedPresses = 40;

  // A body on the board as the bot sees it.
  struct Body {
    tt::Vector2 pos;
    float radius = 0;
    int32_t value = 0;  // 0: not a ball
    bool target = false;
    // A special ball: what merging with it reaches (its blast; the rocket's is the
    // whole board), 0 for other bodies.
    float reach = 0;
  };

  // What a step did this frame. Pass: nothing for it here, the next step is tried;
  // Wait: its panel is up but not ready, no later step runs; Acted: it touched.
  enum class Act { Pass, Wait, Acted };
  struct Step {
    std::string name;
    std::function<Act(Bot&)> run;
  };
  enum class Screen { Town, Level };

  // Plays the level objects of `hub`.
  explicit Bot(GameLogic& hub);

  // The steps of a screen, in the order they are tried. Features that add to the
  // town (placing a building, opening the chest) insert theirs with AddStep.
  std::vector<Step>& Steps(Screen screen) { return screen == Screen::Town ? town_ : level_; }
  // Inserts `step` before the step named `before`, or at the end.
  void AddStep(Screen screen, Step step, const std::string& before = {});

  // For steps: tap `path` of the controller's panel once it has been open and
  // loaded for kPanelSettleFrames frames (counted in the step's own `frames`);
  // Pass while the panel is absent.
  Act TapWhenSettled(ViewCtrl* ctrl, const char* path, int& frames);
  // Taps the centre of `path`; false (no tap) when the press would not reach it:
  // another panel over it, or its button off.
  bool TapNode(ViewBase* view, const char* path);
  // Ends the bot's run with `result` (the run stops on it).
  void Finish(const std::string& result);
  bool finished() const { return finished_; }

  // The column (world x) to drop a ball of `value` and `radius` on: the merge with
  // the highest value, else the column whose landing point is lowest. `jitter` in
  // [0, 1) breaks ties reproducibly.
  static float ChooseDropX(const std::vector<Body>& bodies, int32_t value, float radius, float jitter);
  // Where a ball dropped at x first touches: the landing height and the body hit
  // (-1 for the floor).
  static float LandingY(const std::vector<Body>& bodies, float x, float radius, int& hit);

  // The screen point at the centre of a UI node; false when it has no rectangle.
  static bool ScreenCentre(tt::Transform* node, tt::Vector2& out);

  void Update() override;

  int drops() const { return drops_; }
  // The town as the bot left it: buildings it placed, chests it opened.
  int placed() const { return placed_; }
  int chestsOpened() const { return chests_; }

  // Near the end of a level with a target obstacle still standing: a prop from the
  // stock, aimed at that obstacle through the prop panel (one per level).
  Act UseProp();

 private:
  bool TryDrop();
  void CollectBodies(const BallLogic& balls, const ObstacleLogic* obstacles, const LevelLogic* level);
  // The session: the level budget, hearts, levels left to play.
  Act OnMainScreen(int& frames);
  Act OnHeartsPanel(int& frames);
  // No heart left: true, and the run ends when the launch says not to wait.
  bool OutOfHearts();
  // The town's steps: open a full chest and take its rewards, place the queued
  // building (one tap on a free cell beside the town, then the build button).
  Act OnChest(int& frames);
  Act OnReward(int& frames);
  Act OnPlacing(int& frames);
  void ReportTown() const;
  // Whether a press at `at` would not reach `node`, and why.
  static bool PressBlocked(tt::Transform* node, tt::Vector2 at, std::string& why);
  // Book-keeping of presses for the stuck check: one made on `target` (empty for a
  // drag on the board), one refused for `why` on the target `target()` names.
  void Pressed(const std::string& target);
  void Refused(const std::function<std::string()>& target, const std::string& why);

  GameLogic& hub_;
  tt::ScriptedInput input_;
  std::vector<Body> bodies_;
  std::vector<Step> town_, level_;
  struct PropUse {
    int phase = 0;  // 0 idle, 1 panel opening, 2 aimed, 3 striking
    int frames = 0;
    int level = -1;  // the level (by levels ended) the last prop was used in
    tt::Vector3 aim;
  } prop_;
  int waitFrames_ = 0;
  int drops_ = 0;
  int placed_ = 0, chests_ = 0;
  // A confirm or a take pressed, counted once it shows: the building placed, the
  // reward panel gone.
  bool confirmPressed_ = false, getPressed_ = false;
  bool movedBuilding_ = false;
  std::string lastTarget_;
  std::string pressTarget_;  // the press being made: "view class/node"
  std::string blockedWhy_;   // why the last press could not be made
  int repeatedPresses_ = 0;
  float refusedSince_ = -1;  // game seconds; -1 while presses go through
  bool finished_ = false;
};

}  // namespace game
