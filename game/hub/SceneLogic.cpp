/*
 * Binds the board scene's objects after a scene load, rolls the step counter and takes the
 * tutorial from stage to stage. SceneInit has to run first, since it finds the objects the other
 * methods work on; a missing object is skipped. StartCutStep begins a roll, OnUpdate advances it,
 * and Arrive ends it by swapping the two texts. OpenLock starts a stage change that runs through
 * DownSuccess to ShowBall, each waiting for the tween before it if there is one.
 */
#include "game/hub/SceneLogic.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Frame/app/CommonRoot.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Components.h"
#include "engine/scene/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/hub/CameraLogic.h"
#include "services/server/LogDataTool.h"

namespace game {

namespace {
tt::Transform* FindTransform(const char* name) {
  tt::GameObject* g = tt::GameObject::Find(name);
  return g ? g->transform() : nullptr;
}

tt::Component* FindLabel(tt::Transform* t) {
  if (!t) return nullptr;
  if (auto* mesh = t->gameObject()->GetComponentInChildren<tt::TextMesh>(true)) return mesh;
  return t->gameObject()->GetComponentInChildren<tt::Text>(true);
}

void SetLight(bool on) {
  if (tt::GameObject* light = CommonRoot::DirectionalLight.get()) light->SetActive(on);
}
}  // namespace

float SceneLogic::AnchoredX(tt::Transform* t) {
  if (!t) return 0;
  if (auto* r = dynamic_cast<tt::RectTransform*>(t)) return r->anchoredPosition().x;
  return t->localPosition().x;
}

void SceneLogic::SetAnchoredX(tt::Transform* t, float x) {
  if (!t) return;
  if (auto* r = dynamic_cast<tt::RectTransform*>(t)) {
    tt::Vector2 p = r->anchoredPosition();
    r->setAnchoredPosition({x, p.y});
    return;
  }
  tt::Vector3 p = t->localPosition();
  t->setLocalPosition({x, p.y, p.z});
}

// A null label fails both casts, so a scene without counter texts needs no check by the callers.
void SceneLogic::SetLabel(tt::Component* label, int32_t value) {
  if (auto* mesh = dynamic_cast<tt::TextMesh*>(label)) {
    mesh->setText(std::to_string(value));
  } else if (auto* text = dynamic_cast<tt::Text*>(label)) {
    text->setText(std::to_string(value));
  }
}

std::string SceneLogic::LabelText(tt::Component* label) {
  if (auto* mesh = dynamic_cast<tt::TextMesh*>(label)) return mesh->text();
  if (auto* text = dynamic_cast<tt::Text*>(label)) return text->text();
  return {};
}

float SceneLogic::LabelAlpha(tt::Component* label) {
  if (auto* mesh = dynamic_cast<tt::TextMesh*>(label)) return mesh->color.a;
  if (auto* text = dynamic_cast<tt::Text*>(label)) return text->color().a;
  return 0;
}

float SceneLogic::AlphaAt(float x) {
  // The two sides of the rest place differ in length, 1.5 to the left and 1.65 to the right, so
  // each has its own span and the opacity reaches 0 at both ends. At x = -3.75 it is 1 - 0.75 /
  // 1.5 = 0.5.
  const float span = x < m_RightEndPos ? m_RightEndPos - m_Start : m_LeftEndPos - m_RightEndPos;
  return std::clamp(1.0f - std::fabs(x - m_RightEndPos) / span, 0.0f, 1.0f);
}

void SceneLogic::FadeByPlace() {
  const std::pair<tt::Transform*, tt::Component*> texts[] = {{TextLeft.get(), LeftStepLabel.get()},
                                                              {TextRight.get(), RightStepLabel.get()}};
  for (auto [t, label] : texts) {
    if (!t) continue;
    const float a = AlphaAt(AnchoredX(t));
    if (auto* mesh = dynamic_cast<tt::TextMesh*>(label)) {
      mesh->color.a = a;
    } else if (auto* text = dynamic_cast<tt::Text*>(label)) {
      tt::Color c = text->color();
      c.a = a;
      text->setColor(c);
    }
  }
}

int32_t SceneLogic::Steps() const { return context_.Level().StepsLeft(); }

void SceneLogic::SceneInit(const std::string& _sceneName) {
  tt::GameObject* camObj = tt::GameObject::Find("Camera");
  tt::Camera* sceneCamera = camObj ? camObj->GetComponent<tt::Camera>() : nullptr;
  // The unloaded scene's references are never used again.
  PropBG.reset();
  TextLeft.reset();
  TextRight.reset();
  LeftStepLabel.reset();
  RightStepLabel.reset();
  boardTop.reset();
  PipelineAnimatr.reset();

  // The build scene binds no counter texts: the references stay empty, and a roll started there
  // ends at its first update.
  if (_sceneName == kBuildScene) {
    SetLight(false);
    CameraLogic::Instance().InheritCamera(sceneCamera);
  } else {
    CameraLogic::Instance().DefaultCamera();
    SetLight(true);
    if (_sceneName == kTutorialScene) {
      Index = 0;
      m_GuideLevel = GuideLevel::None;
      Objects = FindTransform("Objects");
      boardTop = Objects ? Objects->Find("boardTop") : nullptr;
      m_Animators.clear();
      _index = 0;
      // A door that is missing or has no Animator is left out, so _index counts the doors found,
      // which need not match the number in the name.
      for (const char* door : {"Door1", "Door2", "Door3"}) {
        tt::GameObject* g = tt::GameObject::Find(door);
        if (auto* a = g ? g->GetComponent<tt::Animator>() : nullptr) m_Animators.emplace_back(a);
      }
    } else {
      boardTop = FindTransform("boardTop");
    }
    if (tt::Transform* top = boardTop.get()) {
      tt::Transform* glass = top->Find("Ground_glass");
      PropBG = glass ? glass->gameObject() : nullptr;
      SetPropBGState(false);
      TextLeft = top->Find("TextLeft");
      LeftStepLabel = FindLabel(TextLeft.get());
      // At rest the right text shows the steps left and the left one waits with the next lower
      // number, for example 10 and 9.
      SetLabel(LeftStepLabel.get(), Steps() - 1);
      TextRight = top->Find("TextRight");
      RightStepLabel = FindLabel(TextRight.get());
      SetLabel(RightStepLabel.get(), Steps());
      FadeByPlace();
      if (tt::Transform* tube = top->Find("board_QueueCover/BallTube")) PipelineAnimatr = tube->gameObject()->GetComponent<tt::Animator>();
    }
  }
  // The scene's own camera goes only now, because InheritCamera above is handed a pointer to it.
  if (camObj) tt::GameObject::Destroy(camObj);
  // A roll begun in the previous scene must not go on with the new texts.
  Move = false;
}

void SceneLogic::OnUpdate(int32_t, float _time) {
  if (Move) StepMove(_time);
}

void SceneLogic::StartCutStep(float stepTime) {
  // A roll still under way is finished at once, so that the new one starts with both texts at
  // their rest places.
  if (Move) Arrive();
  m_MoveTimes = stepTime;
  Move = true;
  timer = 0;
  // The step count must already be lowered here: with 9 steps left, the right text rolls out
  // showing 10 while the left one rolls in showing 9.
  SetLabel(RightStepLabel.get(), Steps() + 1);
  SetLabel(LeftStepLabel.get(), Steps());
}

void SceneLogic::StepMove(float t) {
  tt::Transform* right = TextRight.get();
  tt::Transform* left = TextLeft.get();
  timer += t;
  const float remaining = m_MoveTimes - timer;
  // Out of time (or a roll of no length): never divide by a zero or negative rest.
  if (!right || !left || remaining <= 0) return Arrive();
  const float gap = m_LeftEndPos - AnchoredX(right);
  // The gap still open is spread over the time still left, which keeps the speed even. With a roll
  // of 500 and frames of 100, the first step is 1.65 / 400 * 100 = 0.4125 and the next 1.2375 /
  // 300 * 100, the same again. The rest is measured after the current frame, so the fourth step
  // already closes the gap.
  const float dx = gap / remaining * t;
  // A frame longer than the time left would carry the text past its end.
  if (std::fabs(dx) > std::fabs(gap)) return Arrive();
  SetAnchoredX(right, AnchoredX(right) + dx);
  SetAnchoredX(left, AnchoredX(left) + dx);
  FadeByPlace();
  if (std::fabs(m_LeftEndPos - AnchoredX(right)) <= kArriveGap) return Arrive();
}

void SceneLogic::Arrive() {
  Move = false;
  // The text that has just rolled in becomes the right one, and the old right text returns to the
  // left start, where its opacity is 0. Text and label must be swapped together, or numbers would
  // be written to the wrong text.
  std::swap(TextLeft, TextRight);
  std::swap(LeftStepLabel, RightStepLabel);
  SetAnchoredX(TextRight.get(), m_RightEndPos);
  SetAnchoredX(TextLeft.get(), m_Start);
  FadeByPlace();
}

void SceneLogic::RefeshStepText() {
  SetLabel(RightStepLabel.get(), Steps());
  SetLabel(LeftStepLabel.get(), Steps() - 1);
}

void SceneLogic::SetPropBGState(bool state) {
  tt::GameObject* bg = PropBG.get();
  if (!bg) {
    Log::Warning("PropBG === null ");
    return;
  }
  bg->SetActive(state);
}

void SceneLogic::PipelineAnimation() {
  if (tt::Animator* a = PipelineAnimatr.get()) a->SetTrigger("active");
}

void SceneLogic::ShakeCamera(float duration, float strength, int32_t vibrato, float randomness) {
  CameraLogic::Instance().Shake(duration, strength, vibrato, randomness, true);
}

void SceneLogic::OpenLock() {
  LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {tt::Box(Index)});
  // The stage rises by one per call and stops at Level5. This comes before the door check, so it
  // also happens when no door is left to open.
  if (static_cast<int32_t>(m_GuideLevel) <= 4) m_GuideLevel = static_cast<GuideLevel>(static_cast<int32_t>(m_GuideLevel) + 1);
  if (_index >= static_cast<int32_t>(m_Animators.size())) return;
  if (tt::Animator* door = m_Animators[_index].get()) door->SetTrigger("Open");

  const int32_t stage = static_cast<int32_t>(m_GuideLevel);
  if (tt::Transform* objects = Objects.get()) {
    // On the first call after a load the stage is 1: Objects moves to 15.8 and the two roots below
    // to 24. Stages past 3 give 0 in both places.
    const float y = stage == 1 ? Leve11Pos : stage == 2 ? Leve21Pos : stage == 3 ? Leve31Pos : 0.0f;
    tt::Tween::Kill(objects);
    // The callback keeps a bare this, so the SceneLogic must outlive the tween.
    tt::DOMoveY(objects, y, kStageSeconds).OnComplete([this] { DownSuccess(); });
  } else {
    DownSuccess();
  }
  const float rootY = stage == 0 ? obstacle0 : stage == 1 ? obstacle1 : stage == 2 ? obstacle2 : 0.0f;
  // Obstacles and effects get the same height, so that effects stay with the obstacles they belong
  // to.
  for (tt::Transform* root : {CommonRoot::Obstacles.get(), CommonRoot::EffectRoot3D.get()}) {
    if (!root) continue;
    tt::Tween::Kill(root);
    tt::DOMoveY(root, rootY, kStageSeconds);
  }
  // With both tweens running, the ball stays hidden for 2 seconds while Objects moves and 1 more
  // for the board top.
  context_.Pipeline().HideBall();
}

void SceneLogic::DownSuccess() {
  const int32_t stage = static_cast<int32_t>(m_GuideLevel);
  if (tt::Transform* top = boardTop.get()) {
    const float y = stage == 1 ? boardTopLevel1 : stage == 2 ? boardTopLevel2 : stage == 3 ? boardTopLevel3 : 0.0f;
    tt::Tween::Kill(top);
    tt::DOLocalMoveY(top, y, kBoardTopSeconds).OnComplete([this] { ShowBall(); });
  } else {
    ShowBall();
  }
  // The door just opened and all those before it get the trigger: door 0 after the first stage,
  // doors 0 and 1 after the second. _index moves on only afterwards, since until then it names the
  // current door.
  for (int32_t i = 0; i <= _index && i < static_cast<int32_t>(m_Animators.size()); ++i)
    if (tt::Animator* door = m_Animators[i].get()) door->SetTrigger("Seam");
  _index += 1;
}

void SceneLogic::ShowBall() {
  // The last step of a stage change: the help ball appears and the limit on dropping is lifted
  // once the board top has arrived.
  context_.Pipeline().ShowHelpBall();
  context_.Drop().SetLimitOperation(false);
}

}  // namespace game
