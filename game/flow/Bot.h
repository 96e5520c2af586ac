#pragma once
// The bot: plays a level through the same touches a player makes. It presses,
// drags and releases on the HUD's board area (the scripted input source, so the
// HUD turns them into aim and drop messages) and taps panel buttons at their
// screen rectangles. Where to drop comes from a simple look at the heap: a column
// whose first contact is a ball of the same value (a merge), else the lowest heap.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"

namespace game {
class BallLogic;
class ObstacleLogic;
}  // namespace game
class LevelLogic;
class ViewBase;

namespace tt {
class RectTransform;
}

class Bot : public tt::Component {
 public:
  static constexpr int kColumns = 17;
  static constexpr float kPixelsPerUnit = 50;  // the HUD moves the ball 0.02 units per pixel
  static constexpr int kDragFrames = 4;
  static constexpr int kPanelSettleFrames = 30;  // a panel's open animation

  // A body on the board as the bot sees it.
  struct Body {
    tt::Vector2 pos;
    float radius = 0;
    int32_t value = 0;  // 0: not a numbered ball
    bool target = false;
  };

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

 private:
  bool TryDrop();
  bool TryPanels();
  bool TapNode(ViewBase* view, const char* path);
  void CollectBodies(const game::BallLogic& balls, const game::ObstacleLogic* obstacles, const LevelLogic* level);

  tt::ScriptedInput input_;
  std::vector<Body> bodies_;
  int waitFrames_ = 0;
  int panelFrames_ = 0;
  int guideFrames_ = 0;
  int drops_ = 0;
};
