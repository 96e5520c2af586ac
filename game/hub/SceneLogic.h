#pragma once
// The board scene's own objects: the step counter on the board top with its roll,
// the prop backdrop, the ball tube animation, and the tutorial's three stages with
// their doors. Every scene load binds it to the new scene's objects.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "game/context/LevelContext.h"
#include "game/rules/GameLogicBase.h"

namespace tt {
class Animator;
class Component;
class GameObject;
class Transform;
}  // namespace tt

namespace game {

class SceneLogic : public GameLogicBase, public IBoardScene {
 public:
  enum class GuideLevel : int32_t { None = 0, Level1 = 1, Level2 = 2, Level3 = 3, Level4 = 4, Level5 = 5 };

  static constexpr float kDefaultRollMs = 500;
  static constexpr float m_Start = -4.5f;
  static constexpr float m_LeftEndPos = -1.35f;
  static constexpr float m_RightEndPos = -3.0f;
  static constexpr float kArriveGap = 0.1f;
  static constexpr float Leve11Pos = 15.8f, Leve21Pos = 39.9f, Leve31Pos = 64.0f;
  static constexpr float boardTopLevel1 = -9.8f, boardTopLevel2 = -33.9f, boardTopLevel3 = -58.0f;
  static constexpr float obstacle0 = 0.0f, obstacle1 = 24.0f, obstacle2 = 48.4f;
  static constexpr float kStageSeconds = 2.0f;
  static constexpr float kBoardTopSeconds = 1.0f;
  static constexpr const char* kTutorialScene = "Scene_-1";
  static constexpr const char* kBuildScene = "BuildScene";

  // The steps it counts, the balls it hides and the HUD it locks come through `context`.
  explicit SceneLogic(const LevelContext& context) : context_(context) {}

  void SceneInit(const std::string& _sceneName);
  void OnUpdate(int32_t i, float _time) override;
  void StartCutStep(float stepTime) override;
  void RefeshStepText() override;
  void SetPropBGState(bool state) override;
  void PipelineAnimation() override;
  void OpenLock() override;
  void ShakeCamera(float duration, float strength, int32_t vibrato, float randomness) override;

  // Counter texts: anchored x (a rectangle transform's anchored x, else local x).
  static float AnchoredX(tt::Transform* t);
  static void SetAnchoredX(tt::Transform* t, float x);
  // The number a counter text shows ("" without a label), and how opaque it is.
  static std::string LabelText(tt::Component* label);
  static float LabelAlpha(tt::Component* label);
  // A counter text's opacity at anchored x: there is no mask to cut the counter
  // off, so a text is opaque at its rest place and fades out towards both ends of
  // the roll. At rest one number shows; during a roll the two cross-fade.
  static float AlphaAt(float x);

  tt::Ref<tt::GameObject> PropBG;
  tt::Ref<tt::Transform> TextLeft, TextRight;
  tt::Ref<tt::Component> LeftStepLabel, RightStepLabel;
  tt::Ref<tt::Transform> boardTop;
  bool Move = false;
  float timer = 0;
  float m_MoveTimes = kDefaultRollMs;
  int32_t _index = 0;
  std::vector<tt::Ref<tt::Animator>> m_Animators;
  tt::Ref<tt::Transform> Objects;
  GuideLevel m_GuideLevel = GuideLevel::None;
  int32_t Index = 0;
  tt::Ref<tt::Animator> PipelineAnimatr;

 private:
  void StepMove(float t);
  void Arrive();
  void DownSuccess();
  void ShowBall();
  int32_t Steps() const;
  static void SetLabel(tt::Component* label, int32_t value);
  // Both counter texts take the opacity of their place.
  void FadeByPlace();

  const LevelContext& context_;
};

}  // namespace game
