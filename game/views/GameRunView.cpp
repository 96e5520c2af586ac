/*
 * Runs the screen shown during a level: pointer input, prop buttons, settings bar, score and star
 * bar, target slots and floating points. The view finds its nodes and turns presses into messages;
 * the controller receives them and drives the ball pipeline, the props and other panels. Opening
 * resets the settings bar, refills the targets if asked, then slides the bands in or parks them.
 * When they arrive, the icon positions are recorded for EliminateTargetPos. A per-frame update
 * advances the score, the celebration and the guide, and watches the back key.
 */
#include "game/views/GameRunView.h"

#include <algorithm>

#include "Frame/app/CommonRoot.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/messages/MessageCtrl.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/UINode.h"
#include "game/balls/Ball.h"
#include "game/hub/CameraLogic.h"
#include "game/props/PropInfo.h"
#include "game/rules/LevelDataMgr.h"
#include "game/rules/TScoreStarMgr.h"
#include "game/hub/GuideLogic.h"
#include "game/views/BuyViews.h"
#include "game/views/GuideView.h"
#include "game/views/PanelStubs.h"
#include "game/views/QuitView.h"
#include "game/views/ViewKit.h"

namespace game {

using views::FadeTo;
using views::MoveTo;

namespace views {
// The position in this table is the slot number used by PropClick, PropLock and RefreshPropNum and
// in the button names. It is not the prop type: slot 1 holds item 13002 with type 2, slot 2 holds
// item 13001 with type 1. A new order must be matched by the slot numbers in ProcessEvent.
const std::array<PropSlot, 4>& PropSlots() {
  static const std::array<PropSlot, 4> slots = {{
      {13000, 0, GameRunMes::HammerClick, "锤子数量不足"},
      {13002, 2, GameRunMes::GlovesClick, "拳套数量不足"},
      {13001, 1, GameRunMes::DrumClick, "鼓数量不足"},
      {13003, 3, GameRunMes::MagicClick, "魔法棒数量不足"},
  }};
  return slots;
}
}  // namespace views

namespace {
constexpr int32_t kGuideEnergy = PropInfo::GuideId_Energy, kGuideRocket = PropInfo::GuideId_Rocket,
                  kGuideStar = PropInfo::GuideId_Star, kGuideBottle = PropInfo::GuideId_Bottle;
// The four props use lock icons 0 to 3; the next one covers the energy meter.
constexpr int kEnergyLock = 4;
// The board camera's distance before the camera logic exists.
constexpr float kCameraDistance = 30;
}  // namespace

// ================================ view ================================

tt::Transform* GameRunView::_root() const { return CommonRoot::FirstUIRoot.get(); }

void GameRunView::InitCommponent() {
  views::LoadViewAtlases();
  // The board: press, drag and release. The pointer x travels with the view.
  if (tt::Transform* ray = FindNode("Raycast")) {
    auto* l = M_EventTriggerListener::Get(ray->gameObject());
    // The handlers hold the view weakly, so they neither keep it alive nor touch it once it is
    // gone. Asking IsOpen also drops events that reach a closed view.
    std::weak_ptr<ViewBase> weak = weak_from_this();
    auto alive = [weak] {
      auto v = weak.lock();
      return v && v->IsOpen() ? static_cast<GameRunView*>(v.get()) : nullptr;
    };
    l->onDown = [alive](tt::PointerEventData& e) {
      if (GameRunView* v = alive()) {
        // Stored before sending: the message carries no coordinates, and the controller reads the
        // position from here.
        v->lastPointerX = e.position.x;
        MessageSend::Send(GameRunMes::MouseDown);
      }
    };
    l->onDrag = [alive](tt::PointerEventData& e) {
      if (GameRunView* v = alive()) {
        v->lastPointerX = e.position.x;
        MessageSend::Send(GameRunMes::Drag);
      }
    };
    l->onUp = [alive](tt::PointerEventData& e) {
      GameRunView* v = alive();
      // CanDrop holds back only the release. Presses and drags still go through while it is off,
      // so the ball can be aimed but MouseUp is not sent.
      if (!v || !v->CanDrop) return;
      v->lastPointerX = e.position.x;
      MessageSend::Send(GameRunMes::MouseUp);
    };
  }

  m_LevelText = Find<tt::Text>("Top/LevelBG/Level");
  m_ScoreText = Find<tt::Text>("Top/LevelBG/Score");
  for (int i = 0; i < _count; ++i) {
    m_targetIcon[i] = Find<tt::Image>("Top/EliminateTarget/targetRoot/" + views::Idx("Image", i));
    m_targetBg[i] = Find<tt::Image>("Top/EliminateTarget/bgRoot/" + views::Idx("bg", i));
    m_targetNum[i] = Find<tt::Text>("Top/EliminateTarget/numRoot/" + views::Idx("Text", i));
    m_targetFinish[i] = Find<tt::Image>("Top/EliminateTarget/finishRoot/" + views::Idx("Complete", i));
    // The animator and the effect belong to the icon, so a missing icon leaves both null and later
    // code has to test for that.
    atm[i] = m_targetIcon[i] ? m_targetIcon[i]->gameObject()->GetComponent<tt::Animator>() : nullptr;
    m_targetVfx[i] = m_targetIcon[i] ? m_targetIcon[i]->transform()->Find(views::Idx("Vfx", i)) : nullptr;
  }
  fillImg = Find<tt::Image>("Top/LevelBG/ProgBar/Fill");
  hightlightfillImg = Find<tt::Image>("Top/LevelBG/ProgBar/Fill/highlightFill");
  // Cleared so that a repeated setup does not list the stars twice. Children without an image are
  // skipped, so the list may be shorter than the panel's child count.
  starFill.clear();
  if (tt::Transform* panel = FindNode("Top/LevelBG/Panel/StarFillPanel"))
    for (int i = 0; i < panel->childCount(); ++i)
      if (auto* img = panel->GetChild(i)->gameObject()->GetComponent<tt::Image>()) starFill.push_back(img);

  m_EnergySphere = FindNode("Bottom/sphereEnergyRoot/EnergySphere");
  // Uses <= to fetch the energy meter's lock along with those of the props.
  for (int i = 0; i <= kPropSlots; ++i) propLockIcon[i] = Find<tt::Image>("Bottom/propLcokRoot/" + views::Idx("lock", i));
  for (int i = 0; i < kPropSlots; ++i) {
    propBtn[i] = Find<tt::Button>("Bottom/propBtnRoot/" + views::Idx("btn_prop", i));
    propNumIcon[i] = Find<tt::Image>("Bottom/propNumIconRoot/" + views::Idx("num_icon", i));
    propNum[i] = Find<tt::Text>("Bottom/propNumRoot/" + views::Idx("Text", i));
    propAddIcon[i] = Find<tt::Image>("Bottom/propAddIconRoot/" + views::Idx("add_btn", i));
    BindButton("Bottom/propBtnRoot/" + views::Idx("btn_prop", i), views::PropSlots()[i].msg);
  }

  setBar = dynamic_cast<tt::RectTransform*>(FindNode("P_SetBar"));
  // The closed position, read before any tween moves the bar; closing, a click on the mask and the
  // exit button all bring the bar back to this x.
  if (setBar) setBarPos = setBar->localPosition();
  setBtn = Find<tt::Button>("P_SetBar/Btn_Setting");
  soundBtn = Find<tt::Button>("P_SetBar/Btn_Sound");
  quakeBtn = Find<tt::Button>("P_SetBar/Btn_Quake");
  exitBtn = Find<tt::Button>("P_SetBar/Btn_Exit");
  // These images sit on the button nodes themselves, so fading them hides the buttons, and
  // raycastTarget decides whether they can be pressed.
  setBgs = {Find<tt::Image>("P_SetBar/Btn_Sound"), Find<tt::Image>("P_SetBar/Btn_Quake"),
            Find<tt::Image>("P_SetBar/Btn_Exit")};
  soundEnableIcon = FindNode("P_SetBar/Btn_Sound/icon_off");
  soundEnableBg = FindNode("P_SetBar/Btn_Sound/bg_off");
  quakeEnableIcon = FindNode("P_SetBar/Btn_Quake/icon_off");
  quakeEnableBg = FindNode("P_SetBar/Btn_Quake/bg_off");
  BindButton("P_SetBar/Btn_Setting", GameRunMes::SetBtnDown);
  BindButton("P_SetBar/Btn_Sound", GameRunMes::SoundClick);
  BindButton("P_SetBar/Btn_Quake", GameRunMes::QuakeClick);
  BindButton("P_SetBar/Btn_Exit", GameRunMes::ExitClick);
  BindButton("SkipBtn", GameRunMes::SkipClick);
  skipBtn = Find<tt::Button>("SkipBtn");
  // Stays hidden until SkipBtnEnable shows it.
  views::SetActive(skipBtn, false);

  mask = Find<tt::Image>("P_Mask");
  mask2 = Find<tt::Image>("P_Mask2");
  if (mask) {
    std::weak_ptr<ViewBase> weak = weak_from_this();
    // Calls the view directly instead of sending a message, as folding the bar needs nothing from
    // the controller.
    M_EventTriggerListener::Get(mask->gameObject())->onClick = [weak](tt::PointerEventData&) {
      if (auto v = weak.lock(); v && v->IsOpen()) static_cast<GameRunView*>(v.get())->MaskClick();
    };
  }

  baseland = dynamic_cast<tt::RectTransform*>(FindNode("Bottom"));
  progland = dynamic_cast<tt::RectTransform*>(FindNode("Top/LevelBG"));
  // The same node as setBar under a second name. Opening and closing the bar work with its local
  // position, the band slides with its anchored position, so both are remembered.
  setbarland = setBar;
  targetland = dynamic_cast<tt::RectTransform*>(FindNode("Top/EliminateTarget"));
  // The home positions that AllLandCome returns to. They must be read before AllLandInit moves the
  // bands away, or the bands would come back to the wrong place.
  if (baseland) baselandPos = baseland->anchoredPosition();
  if (progland) progressivePos = progland->anchoredPosition();
  if (setbarland) setbarPos = setbarland->anchoredPosition();
  if (targetland) targetPos = targetland->anchoredPosition();
  MakePointsTexts();
}

void GameRunView::SetBarButtonsHittable(bool on) {
  // The closed bar's buttons are fully transparent; they must not take presses.
  for (tt::Image* bg : setBgs)
    if (bg) bg->raycastTarget = on;
}

// Puts the bar into its closed state without animation. The flag reads backwards: setclicked is
// true while the bar is closed, so the next press on the settings button opens it. Fades are
// killed before the colours are set, since a running one would overwrite them.
void GameRunView::SetBarInit() {
  setclicked = true;
  if (mask) {
    tt::Tween::Kill(mask);
    mask->setEnabled(false);
    mask->setColor({0, 0, 0, 0});
  }
  for (tt::Image* bg : setBgs)
    if (bg) {
      tt::Tween::Kill(bg);
      bg->setColor({1, 1, 1, 0});
    }
  SetBarButtonsHittable(false);
  if (mask2) {
    mask2->setColor({0, 0, 0, 0});
    mask2->setEnabled(false);
  }
}

void GameRunView::PunchSetButton() {
  if (setBtn) tt::DOPunchScale(setBtn->transform(), {0, -0.7f, 0}, 0.3f);
}

void GameRunView::SetBarOpen() {
  // Locked until the mask's fade ends after 0.3 s, so a second press cannot start closing a bar
  // that is still opening.
  if (setBtn) setBtn->setInteractable(false);
  for (tt::Image* bg : setBgs) FadeTo(bg, 1, 0.5f);
  SetBarButtonsHittable(true);
  if (setBar) tt::DOLocalMoveX(setBar, -550, 0.3f);
  if (mask) {
    mask->setEnabled(true);
    tt::Button* b = setBtn;
    // The tween may finish after the button is gone, so it holds a Ref that is tested before use
    // instead of the raw pointer.
    tt::Ref<tt::Button> ref(b);
    FadeTo(mask, 0.7f, 0.3f).OnComplete([ref] {
      if (ref) ref->setInteractable(true);
    });
  }
  setclicked = false;
  PunchSetButton();
}

void GameRunView::SetBarClose() {
  // The buttons fade together for 0.2 s and then the bar slides back in 0.1 s, so the whole ends
  // with the mask's 0.3 s fade.
  tt::Sequence seq = tt::Sequence::Create();
  for (tt::Image* bg : setBgs)
    if (bg) seq.Join(FadeTo(bg, 0, 0.2f));
  if (setBar) seq.Append(tt::DOLocalMoveX(setBar, setBarPos.x, 0.1f));
  seq.SetTarget(setBar);
  // Turned off at once, not at the end of the fade, so that a half-faded button takes no more
  // presses.
  SetBarButtonsHittable(false);
  if (mask) {
    tt::Ref<tt::Image> m(mask);
    tt::Ref<tt::Button> b(setBtn);
    FadeTo(mask, 0, 0.3f).OnComplete([m, b] {
      if (m) m->setEnabled(false);
      if (b) b->setInteractable(true);
    });
  }
  setclicked = true;
  PunchSetButton();
}

// Folds the bar when the player taps beside it. The early return matters because ExitClick also
// raises the mask, with the bar marked closed; taps on it then do nothing. Slide and fades start
// together here, where SetBarClose runs them one after the other.
void GameRunView::MaskClick() {
  if (setclicked) return;
  if (setBar) tt::DOLocalMoveX(setBar, setBarPos.x, 0.3f);
  for (tt::Image* bg : setBgs) FadeTo(bg, 0, 0.2f);
  SetBarButtonsHittable(false);
  if (mask) {
    tt::Ref<tt::Image> m(mask);
    FadeTo(mask, 0, 0.3f).OnComplete([m] {
      if (m) m->setEnabled(false);
    });
  }
  setclicked = true;
  PunchSetButton();
}

// The nodes are called Enable but carry the off look, so they are active when the sound is off.
void GameRunView::SetSoundOverlay(bool on) {
  views::SetActive(soundEnableIcon, !on);
  views::SetActive(soundEnableBg, !on);
}
void GameRunView::SetQuakeOverlay(bool on) {
  views::SetActive(quakeEnableIcon, !on);
  views::SetActive(quakeEnableBg, !on);
}

// Returns the target slots, the bar, the stars and the score to their state before a level.
// Setting m_StartCount to None is what lets FillStep light the stars again.
void GameRunView::InitProgValue() {
  for (int i = 0; i < _count; ++i) {
    views::SetActive(m_targetIcon[i], false);
    views::SetActive(m_targetBg[i], false);
    views::SetActive(m_targetNum[i], false);
    views::SetActive(m_targetFinish[i], false);
    views::SetActive(m_targetVfx[i], false);
  }
  if (fillImg) {
    tt::Tween::Kill(fillImg);
    fillImg->setFillAmount(0);
  }
  views::SetAlpha(hightlightfillImg, 0);
  fillValue = progValue = 0;
  playTime = 1;
  isPlay = false;
  for (tt::Image* s : starFill) views::SetActive(s, false);
  m_StartCount = StartCount::None;
  m_Score.Reset(0, m_ScoreText);
}

GameRunView::~GameRunView() {
  // The fill's steps and the bands' arrival call back into this view: they end with it.
  fillTween_.Kill();
  comeTween_.Kill();
}

// Ignores 0, so the bar is emptied through ProgressiveBarClear and not from here. Stars are not
// lit by this call: FillStep runs on each update of the tween, so a star appears when the visible
// fill reaches it.
void GameRunView::ProgressBar(float value) {
  if (value == 0 || !fillImg) return;
  progValue = value;
  tt::Tween::Kill(fillImg);
  fillTween_ = views::FillTo(fillImg, value, stepTime);
  fillTween_.OnUpdate([this] { FillStep(); });
  if (hightlightfillImg) {
    tt::Tween::Kill(hightlightfillImg);
    // Only the tint is reset. The alpha is kept, so a pulse that interrupts another starts from
    // the present brightness, rises to 0.8 in 0.2 s and fades out in 0.2 s.
    hightlightfillImg->setColor({1, 1, 1, hightlightfillImg->color().a});
    tt::Sequence s = tt::Sequence::Create();
    s.Append(FadeTo(hightlightfillImg, 0.8f, 0.2f)).Append(FadeTo(hightlightfillImg, 0, 0.2f));
    s.SetTarget(hightlightfillImg);
  }
}

void GameRunView::FillStep() {
  if (!fillImg) return;
  fillValue = fillImg->fillAmount();
  auto row = TScoreStarMgr::Exists() ? TScoreStarMgr::Instance().m_TScoreStar : nullptr;
  if (!row) return;
  struct Step {
    StartCount from;
    float at;
    int32_t sound;
  };
  const Step steps[3] = {{StartCount::None, row->OneStar, 30118},
                         {StartCount::One, row->TwoStar, 30118},
                         {StartCount::Second, row->ThreeStar, 30120}};
  for (int k = 0; k < 3; ++k) {
    if (m_StartCount != steps[k].from || fillValue < steps[k].at) continue;
    // With fewer images than steps, the sound and the count still go on without a picture.
    if (k < static_cast<int>(starFill.size())) views::SetActive(starFill[k], true);
    views::PlaySound(steps[k].sound);
    // Relies on the enumerators having the number of stars as their value, 1 for One and 2 for
    // Second.
    m_StartCount = static_cast<StartCount>(k + 1);
  }
}

// Empties the bar over half a second, with no FillStep attached, so no star is tested on the way
// down. m_StartCount keeps its value; the controller's version raises isFirstClick, and the next
// opening then resets it through InitProgValue.
void GameRunView::ProgressiveBarClear() {
  for (auto it = starFill.rbegin(); it != starFill.rend(); ++it) views::SetActive(*it, false);
  if (fillImg) {
    tt::Tween::Kill(fillImg);
    views::FillTo(fillImg, 0, 0.5f);
  }
}

void GameRunView::RefeshEliminateTarget(int i, int count) {
  if (i < 0 || i >= _count) {
    Log::DebugError("GameRunView: target slot " + std::to_string(i) + " does not exist; count " +
                    std::to_string(count) + " not shown");
    return;
  }
  // Number and tick are both made active, and enabled picks the one that shows: a count of 3 shows
  // the number, a count of 0 or less shows the tick.
  views::SetActive(m_targetFinish[i], true);
  views::SetEnabled(m_targetFinish[i], count <= 0);
  views::SetActive(m_targetNum[i], true);
  views::SetEnabled(m_targetNum[i], count > 0);
  if (atm[i]) atm[i]->SetBool("Play", true);
  views::SetText(m_targetNum[i], std::to_string(count));
  views::SetActive(m_targetVfx[i], true);
  // Only one celebration at a time: a new one takes over the running one.
  if (isPlay && index != i) {
    if (atm[index]) atm[index]->SetBool("Play", false);
    views::SetActive(m_targetVfx[index], false);
  }
  isPlay = true;
  index = i;
  // Starts the second afresh, also when the same slot is already celebrating.
  playTime = 1;
}

// Counts the celebration down; playTime is in seconds while the argument is in milliseconds.
// Frames of 16 ms take off 0.016 each, so the animation stops on the 63rd.
void GameRunView::UpdateCelebration(float ms) {
  if (!isPlay) return;
  playTime -= ms * 0.001f;
  if (playTime > 0) return;
  if (atm[index]) atm[index]->SetBool("Play", false);
  views::SetActive(m_targetVfx[index], false);
  isPlay = false;
  playTime = 1;
}

// Parks the bands at once, without a tween: level bar and settings to the left, targets to the
// right, props below. Only the axis they slide along changes; the other keeps its home value.
void GameRunView::AllLandInit() {
  if (progland) progland->setAnchoredPosition({-450, progressivePos.y});
  if (setbarland) setbarland->setAnchoredPosition({-450, setbarPos.y});
  if (targetland) targetland->setAnchoredPosition({450, targetPos.y});
  if (baseland) baseland->setAnchoredPosition({baselandPos.x, -150});
}

void GameRunView::AllLandCome() {
  // A leave or an earlier return may still be moving the bands, and two tweens on one band would
  // pull against each other.
  for (tt::RectTransform* b : {progland, setbarland, targetland, baseland})
    if (b) tt::Tween::Kill(b);
  MoveTo(progland, progressivePos, kBandSeconds);
  MoveTo(setbarland, setbarPos, kBandSeconds);
  MoveTo(baseland, baselandPos, kBandSeconds);
  // All four moves last kBandSeconds, so one arrival stands for them all. The target band is the
  // one watched because the recorded icon positions are right only when it is at rest.
  comeTween_ = MoveTo(targetland, targetPos, kBandSeconds);
  auto done = [this] {
    RecordTargetPositions();
    // The comparison with this keeps a view that has been replaced from reporting the newer one as
    // ready.
    if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl(); hud && hud->View.get() == this) hud->ComeBackOK = true;
  };
  // With no tween to wait for, the work is done at once; otherwise ComeBackOK would stay false.
  if (comeTween_) comeTween_.OnComplete(done);
  else done();
}

void GameRunView::RecordTargetPositions() {
  for (int i = 0; i < _count; ++i)
    if (m_targetIcon[i]) StartTargetWorldPos[i] = m_targetIcon[i]->transform()->position();
}

void GameRunView::AllLandLeave() {
  BaseLandAnimLeave();
  ProgressiveLeave();
  SetBarLeave();
  TargetLandLeave();
}
// The x is taken from the band's present place and not from its home, so only the height changes.
// The other leave methods treat their fixed axis the same way.
void GameRunView::BaseLandAnimLeave() {
  if (baseland) MoveTo(baseland, {baseland->anchoredPosition().x, -200}, kBandSeconds);
}
void GameRunView::ProgressiveLeave() {
  if (progland) MoveTo(progland, {-500, progland->anchoredPosition().y}, kBandSeconds);
}
void GameRunView::SetBarLeave() {
  if (setbarland) MoveTo(setbarland, {-500, setbarland->anchoredPosition().y}, kBandSeconds);
}
void GameRunView::TargetLandLeave() {
  if (targetland) MoveTo(targetland, {500, targetland->anchoredPosition().y}, kBandSeconds);
}

// Lifts the prop band for 0.1 s, drops it for 0.4 s and then calls done, after 0.5 s in all.
// Without a band done is called immediately, so a caller that continues from it is not left
// waiting.
void GameRunView::BaseLand(std::function<void()> done) {
  if (!baseland) {
    if (done) done();
    return;
  }
  tt::Tween::Kill(baseland);
  tt::Sequence s = tt::Sequence::Create();
  s.Append(MoveTo(baseland, {0, 330}, 0.1f)).Append(MoveTo(baseland, {0, -200}, 0.4f));
  s.SetTarget(baseland);
  s.OnComplete(std::move(done));
}

void GameRunView::MaskSecOpen() {
  if (!mask2) return;
  mask2->setEnabled(true);
  // Keeps the alpha, so opening again during a closing fade goes on from the present darkness. The
  // kill below also stops that fade's completion from disabling the mask.
  mask2->setColor({0, 0, 0, mask2->color().a});
  tt::Tween::Kill(mask2);
  FadeTo(mask2, 0.8f, 0.3f);
}

void GameRunView::MaskSecClose() {
  if (!mask2) return;
  tt::Tween::Kill(mask2);
  tt::Ref<tt::Image> m(mask2);
  FadeTo(mask2, 0, 0.3f).OnComplete([m] {
    if (m) m->setEnabled(false);
  });
}

// ================================ controller ================================

std::vector<uint16_t> GameRunViewCtrl::msgIds() const {
  namespace M = GameRunMes;
  return {M::MouseDown, M::MouseUp,    M::Drag,      M::SetBtnDown, M::ExitClick,  M::HammerClick,
          M::GlovesClick, M::DrumClick, M::MagicClick, M::SoundClick, M::QuakeClick, M::SkipClick};
}

void GameRunViewCtrl::OpenFrom(const tt::Objects& data) {
  // The first value asks for the bands to slide in, the second for the targets to be refilled.
  // Both are stored before the base call, because OpenSuccess reads them.
  DoComeBack = tt::BoxBool(data, 0);
  FirstOpen = tt::BoxBool(data, 1);
  ViewCtrl::OpenFrom(data);
}

void GameRunViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  GameRunView* v = _View();
  if (!v) return;
  RefreshBtnVisible();
  v->SetBarInit();
  // The bar reset hides the slots, so it runs before the slots are filled.
  if (isFirstClick) {
    v->InitProgValue();
    isFirstClick = false;
  }
  // Separate from isFirstClick: that one is raised inside this class and resets the bar, while
  // FirstOpen comes from the caller and refills the targets.
  if (FirstOpen) {
    v->m_StartCount = GameRunView::StartCount::None;
    FillTargets();
  }
  PropLock();
  context_.EnergyPanel().ShowEnergySphere(v->m_EnergySphere);
  // Must come before AllLandCome, which sets it to true straight away when there is no target band
  // to move.
  ComeBackOK = false;
  if (DoComeBack) AllLandCome();
  else v->AllLandInit();
  bool sound = JSoundsDataMgr::Instance().GetAudioSwitch();
  v->soundclicked = sound;
  v->SetSoundOverlay(sound);
  // The guide goes from Start to Down on a press, to Up on the release, then through HaveFun to
  // None by time in UpdateGuide.
  m_Guide = GuideLogic::CheckLogin() ? Guide::Start : Guide::None;
  timer = 0;
}

// Writes the level title at once and fills the slots when the item icons are available. The view
// is fetched again in the callback, since it may have gone in the meantime.
void GameRunViewCtrl::FillTargets() {
  GameRunView* v = _View();
  if (!v) return;
  views::SetText(v->m_LevelText, views::LevelTitle(context_.Level().LevelID()));
  fillToken_ = std::make_shared<int>(0);  // a newer fill supersedes a pending one
  std::weak_ptr<void> alive = fillToken_;
  views::WithItemIcons(alive, [this, alive] {
    GameRunView* view = _View();
    if (!view) return;
    const auto& targets = context_.PanelLevel().EliminateTargets();
    views::LogExtraTargets("GameRunView", targets.size());
    int slot = 0;
    for (auto [id, count] : targets) {
      // Targets beyond the last slot are not shown; LogExtraTargets has been given the full number
      // by then.
      if (slot >= GameRunView::_count) break;
      views::SetItemIcon(view->m_targetIcon[slot], id);
      views::SetText(view->m_targetNum[slot], std::to_string(count));
      views::SetActive(view->m_targetIcon[slot], true);
      views::SetActive(view->m_targetBg[slot], true);
      views::SetActive(view->m_targetNum[slot], true);
      // The tick is active but disabled and the number enabled, the state from which
      // RefeshEliminateTarget later swaps them.
      views::SetEnabled(view->m_targetNum[slot], true);
      views::SetActive(view->m_targetFinish[slot], true);
      views::SetEnabled(view->m_targetFinish[slot], false);
      ++slot;
    }
    for (; slot < GameRunView::_count; ++slot) {  // a level with fewer targets
      views::SetActive(view->m_targetIcon[slot], false);
      views::SetActive(view->m_targetBg[slot], false);
      views::SetActive(view->m_targetNum[slot], false);
      views::SetActive(view->m_targetFinish[slot], false);
    }
    for (tt::Transform* fx : view->m_targetVfx) views::SetActive(fx, false);
    views::SetText(view->m_LevelText, views::LevelTitle(context_.Level().LevelID()));
  });
}

// Shows a lock or the working button for each prop. HasProp tells whether a prop is unlocked and
// GetPropCount how many are left, so an unlocked prop with none in stock shows its add icon and
// not the lock.
void GameRunViewCtrl::PropLock() {
  GameRunView* v = _View();
  if (!v) return;
  for (int i = 0; i < GameRunView::kPropSlots; ++i) {
    bool unlocked = JPropsDataMgr::Instance().HasProp(views::PropSlots()[i].itemId);
    views::SetActive(v->propLockIcon[i], !unlocked);
    views::SetActive(v->propBtn[i], unlocked);
    views::SetActive(v->propNumIcon[i], unlocked);
    views::SetActive(v->propNum[i], unlocked);
    views::SetActive(v->propAddIcon[i], unlocked);
    if (unlocked) RefreshPropNum(i);
  }
}

// Works with enabled, while PropLock works with active. Refreshing a locked slot therefore cannot
// make its number or add icon visible.
void GameRunViewCtrl::RefreshPropNum(int slot) {
  GameRunView* v = _View();
  if (!v || slot < 0 || slot >= GameRunView::kPropSlots) return;
  int32_t n = JUserDataMgr::Instance().GetPropCount(views::PropSlots()[slot].itemId);
  views::SetEnabled(v->propAddIcon[slot], n <= 0);
  views::SetEnabled(v->propNum[slot], n > 0);
  views::SetEnabled(v->propNumIcon[slot], n > 0);
  if (n > 0) views::SetText(v->propNum[slot], std::to_string(n));
}

// An id that belongs to no slot changes nothing, so callers may pass any item.
void GameRunViewCtrl::RefeshProp(int32_t id) {
  for (int i = 0; i < GameRunView::kPropSlots; ++i)
    if (views::PropSlots()[i].itemId == id) RefreshPropNum(i);
}

void GameRunViewCtrl::CtrlUpdate(float ms) {
  GameRunView* v = _View();
  // The celebration's time stands still while the level is not running; the score and the guide go
  // on regardless.
  if (v && context_.Play().IsRunning()) v->UpdateCelebration(ms);
  if (v) {
    // The target is set again every frame, so the shown score follows the level's score without
    // anyone reporting a change.
    v->m_Score.SetTarget(context_.PanelLevel().Score());
    v->m_Score.Update(ms, v->m_ScoreText);
  }
  UpdateGuide(ms);
  views::ReportDragGuide(static_cast<int32_t>(m_Guide), static_cast<int32_t>(Guide::HaveFun), context_.Level().LevelID());
  if (tt::Input::GetKeyDown(tt::KeyCode::Escape) || tt::Input::GetKeyDown(tt::KeyCode::Back)) BackKey();
}

void GameRunViewCtrl::BackKey() {
  // The phone's back key leaves the level as the exit button does, and only where
  // that button could be pressed: in play, with the button shown (level 1 hides
  // it) and no quit panel up yet.
  GameRunView* v = _View();
  if (!v || !context_.Play().IsRunning() || !v->exitBtn || !v->exitBtn->gameObject()->activeInHierarchy()) return;
  // The controller can exist while its view is closed, so the view is asked as well.
  if (auto* quit = UIManager<QuitViewCtrl>::ViewCtrl(); quit && quit->View && quit->View->IsOpen()) return;
  ExitClick();
}

// Carries the guide through its two timed stages, each guideTime long, and reports the end after
// the second. It does nothing until a release has moved the guide to Up.
void GameRunViewCtrl::UpdateGuide(float ms) {
  if (m_Guide == Guide::Up) {
    timer += ms;
    if (timer >= guideTime) {
      m_Guide = Guide::HaveFun;
      // Carries the overshoot into the next stage: with a guideTime of 1000, a timer of 1010
      // leaves 10.
      timer -= guideTime;
    }
  } else if (m_Guide == Guide::HaveFun) {
    timer += ms;
    if (timer >= guideTime) {
      m_Guide = Guide::None;
      timer = 0;
      GuideLogic::GuideEnd();
    }
  }
}

void GameRunViewCtrl::ProcessEvent(const MessageBody& msg) {
  switch (msg.msgId) {
    case GameRunMes::MouseDown: OnMouseDown(); break;
    case GameRunMes::Drag: OnDrag(); break;
    case GameRunMes::MouseUp: OnMouseUp(); break;
    case GameRunMes::SetBtnDown: SetBtnDown(); break;
    case GameRunMes::ExitClick: ExitClick(); break;
    case GameRunMes::HammerClick: PropClick(0); break;
    case GameRunMes::GlovesClick: PropClick(1); break;
    case GameRunMes::DrumClick: PropClick(2); break;
    case GameRunMes::MagicClick: PropClick(3); break;
    case GameRunMes::SoundClick: SoundClick(); break;
    case GameRunMes::QuakeClick: QuakeClick(); break;
    case GameRunMes::SkipClick: SkipClick(); break;
    default: break;
  }
}

void GameRunViewCtrl::OnMouseDown() {
  if (LimitOperation) return;
  GameRunView* v = _View();
  m_StartPosX = v ? v->lastPointerX : 0;
  MouseDown = true;
  // Only the first press moves the guide on; later ones find it past Start.
  if (m_Guide == Guide::Start) m_Guide = Guide::Down;
}

void GameRunViewCtrl::OnDrag() {
  if (LimitOperation || !MouseDown) return;
  GameRunView* v = _View();
  if (!v) return;
  float x = v->lastPointerX;
  IBallPipeline& balls = context_.Pipeline();
  // The offset is measured from where the press began and not from the last event: a press at 300
  // and a pointer at 340 pass 40 times m_MoveScale. When the move is refused, the pointer's and
  // the ball's starting points are reset together. Resetting only one would make the ball jump by
  // the difference.
  if (!balls.UpdateCurrentBallPos((x - m_StartPosX) * m_MoveScale)) {
    // Pinned at a wall (or no ball): the next move starts from here.
    m_StartPosX = x;
    balls.ResetBallStartPos();
  }
}

void GameRunViewCtrl::OnMouseUp() {
  if (LimitOperation || !context_.Play().IsRunning()) return;
  MouseDown = false;
  context_.Pipeline().UndoBall();
  // Only a release that follows the guided press counts, so a stray one leaves the guide where it
  // is.
  if (m_Guide == Guide::Down) m_Guide = Guide::Up;
}

void GameRunViewCtrl::PropClick(int slot) {
  views::ClickSound();
  if (!context_.Play().IsRunning()) return;
  IPropUse& props = context_.Props();
  // One prop at a time: a tap while one is aimed or striking does nothing.
  if (props.InUse()) return;
  const views::PropSlot& s = views::PropSlots()[slot];
  const auto type = static_cast<PropType>(s.propType);
  // Creating the prop decides the outcome: on success the bands make room for aiming, on failure
  // the stock below tells whether the shop is the answer.
  if (props.CreateAProp(type)) {
    AllLandLeave();
    return;
  }
  // The shop is offered only for a prop that is out of stock.
  if (JUserDataMgr::Instance().GetPropCount(s.itemId) > 0) return;
  Log::Debug(s.shortage);
  // The shop is opened without arguments, so the wanted type has to be left in props beforehand.
  props.SetPropType(type);
  UIManager<BuyPropViewCtrl>::OpenFrom();
}

void GameRunViewCtrl::SetBtnDown() {
  views::ClickSound();
  GameRunView* v = _View();
  if (!v || !context_.Play().IsRunning()) return;
  if (v->setclicked) v->SetBarOpen();
  else v->SetBarClose();
}

void GameRunViewCtrl::SoundClick() {
  views::ClickSound();
  // The flag and the overlay take the state that ToggleSound returns and are not flipped on their
  // own, so they cannot drift from the real setting.
  const bool on = views::ToggleSound();
  if (GameRunView* v = _View()) {
    v->soundclicked = on;
    v->SetSoundOverlay(on);
  }
}

void GameRunViewCtrl::QuakeClick() {
  views::ClickSound();
  if (GameRunView* v = _View()) {
    v->quakeclicked = !v->quakeclicked;
    v->SetQuakeOverlay(v->quakeclicked);
  }
}

void GameRunViewCtrl::ExitClick() {
  views::ClickSound();
  // Only a level in play can be left: after a win or a fail the panels own the way
  // out, and a quit there would throw the result away.
  if (!context_.Play().IsRunning()) return;
  if (GameRunView* v = _View()) {
    for (tt::Image* bg : v->setBgs) FadeTo(bg, 0, 0.2f);
    // Waits 0.2 s, until the buttons have faded, before the bar slides back.
    if (v->setBar) tt::DOLocalMoveX(v->setBar, v->setBarPos.x, 0.1f).SetDelay(0.2f);
    if (v->mask) {
      v->mask->setEnabled(true);
      FadeTo(v->mask, 0.7f, 0.3f);
    }
    // Marks the bar as closed, which makes MaskClick ignore taps on the mask while the quit panel
    // is up.
    v->setclicked = true;
  }
  UIManager<QuitViewCtrl>::OpenFrom();
}

// Runs scaled time at double speed and hides the button, so that one press is enough.
void GameRunViewCtrl::SkipClick() {
  views::ClickSound();
  tt::Time::setTimeScale(2);
  SkipBtnEnable(false);
}

void GameRunViewCtrl::SetCanDrop(bool on) {
  if (GameRunView* v = _View()) v->CanDrop = on;
}
void GameRunViewCtrl::ProgressBar(float scale) {
  if (GameRunView* v = _View()) v->ProgressBar(scale);
}
void GameRunViewCtrl::RefeshEliminateTarget(int index, int count) {
  if (GameRunView* v = _View()) v->RefeshEliminateTarget(index, count);
}

// Builds the floating numbers in advance, so showing one creates no objects. Entries that already
// have a node are left alone, which makes a second call harmless.
void GameRunView::MakePointsTexts() {
  if (!_ui) return;
  // On the view's layer: the view's showing and hiding moves them too.
  const int layer = _ui->gameObject()->layer();
  auto make = [&](const char* name, tt::Transform* parent, tt::Vector2 at) {
    tt::GameObject* go = tt::CreateUINode(name);
    go->setLayer(layer);
    go->transform()->SetParent(parent, false);
    auto* rt = static_cast<tt::RectTransform*>(go->transform());
    rt->setSizeDelta({420, 110});
    rt->setAnchoredPosition(at);
    return go;
  };
  for (PointsText& p : m_Points) {
    if (p.node) continue;
    tt::GameObject* root = make("Points", _ui.get(), {0, 0});
    p.node = static_cast<tt::RectTransform*>(root->transform());
    // The shadow is created first so that it lies behind the text.
    for (bool shadow : {true, false}) {
      tt::Text* t = make(shadow ? "Shadow" : "Text", p.node, shadow ? tt::Vector2{4, -5} : tt::Vector2{0, 0})
                        ->AddComponent<tt::Text>();
      t->setAlignment(tt::TextAnchor::MiddleCenter);
      t->setWrap(false);
      // The numbers float over the board and must not take the presses meant for it.
      t->raycastTarget = false;
      (shadow ? p.shadow : p.text) = t;
    }
    root->SetActive(false);
  }
}

// Hands out the texts in a ring without asking whether one is still showing. If there were 8,
// entry 7 would be followed by entry 0, and the oldest number would be taken over.
GameRunView::PointsText& GameRunView::NextPoints() {
  PointsText& p = m_Points[static_cast<size_t>(m_NextPoints)];
  m_NextPoints = (m_NextPoints + 1) % kPointsTexts;
  return p;
}

void GameRunView::ShowPoints(tt::Vector2 screen, int32_t points, bool big) {
  PointsText& p = NextPoints();
  if (!p.node) return;
  // A reused entry may still be moving or fading, and the completion of its old fade would hide
  // the new number.
  tt::Tween::Kill(p.node);
  tt::Tween::Kill(p.text);
  tt::Tween::Kill(p.shadow);
  const std::string label = "+" + std::to_string(points);
  const float size = big ? 66.0f : 50.0f;
  for (tt::Text* t : {p.shadow, p.text}) {
    t->setText(label);
    t->setFontSize(size);
  }
  // The previous fade left the alpha at 0; setting the whole colour makes the text visible again.
  p.text->setColor(big ? tt::Color::FromHex(0xFFB23A) : tt::Color::FromHex(0xFFF3A0));
  p.shadow->setColor({0.16f, 0.08f, 0, 0.85f});
  // Moves the origin to (540, 960): a screen point of (640, 1160) becomes (100, 200).
  const tt::Vector2 from = screen - tt::Vector2{540, 960};
  p.node->setAnchoredPosition(from);
  views::SetScale(p.node, 0.4f);
  p.node->gameObject()->SetActive(true);
  views::ScaleTo(p.node, 1.0f, 0.25f).SetEase(tt::Ease::OutBack, 2.5f);
  views::MoveTo(p.node, from + tt::Vector2{0, big ? 190.0f : 150.0f}, 0.9f).SetEase(tt::Ease::OutCubic);
  tt::RectTransform* node = p.node;
  // The fade starts at 0.55 s and lasts 0.35 s, so it ends at 0.9 s together with the rise. Both
  // texts switch the node off when done; the second time changes nothing.
  for (tt::Text* t : {p.shadow, p.text})
    views::FadeTo(t, 0, 0.35f).SetDelay(0.55f).OnComplete([node] { node->gameObject()->SetActive(false); });
}

void GameRunViewCtrl::ShowPoints(tt::Vector3 world, int32_t points, int32_t combo) {
  GameRunView* v = _View();
  tt::Camera* cam = CommonRoot::MainCamera.get();
  if (!v || !cam || points <= 0) return;
  const tt::Vector3 s = cam->WorldToScreenPoint(world);
  v->ShowPoints({s.x, s.y}, points, combo >= Ball::kBigMergeCombo);
}

// Finds the place on the board that lies behind a target icon: from the icon's interface position
// to screen pixels through the interface camera, then into the world through the main camera. It
// uses the recorded position and not the icon's present one, so it still holds while the bands are
// away, but it needs AllLandCome to have finished once.
tt::Vector3 GameRunViewCtrl::EliminateTargetPos(int index) const {
  GameRunView* v = _View();
  if (!v || index < 0 || index >= GameRunView::_count) {
    Log::DebugError("GameRunView: no target slot " + std::to_string(index));
    return {};
  }
  tt::Vector3 ui = v->StartTargetWorldPos[index];
  tt::Vector2 screen = tt::RectTransformUtility::WorldToScreenPoint(CommonRoot::UICamera.get(), ui);
  tt::Camera* cam = CommonRoot::MainCamera.get();
  if (!cam) return {screen.x, screen.y, 0};
  // The depth is the camera's z with its sign turned: a z of -30 gives 30.
  const float dist = CameraLogic::Exists() ? -CameraLogic::Instance().m_CameraZ() : kCameraDistance;
  return cam->ScreenToWorldPoint({screen.x, screen.y, dist});
}

void GameRunViewCtrl::AllLandLeave() {
  if (GameRunView* v = _View()) v->AllLandLeave();
}

void GameRunViewCtrl::AllLandCome() {
  if (GameRunView* v = _View()) v->AllLandCome();
}

// Leaves the level once the prop band has dropped away. The callback keeps the context's address
// and looks the controller up again, because by then the controller may have changed and the
// callback closes it halfway through.
void GameRunViewCtrl::BaseLandAnim() {
  GameRunView* v = _View();
  auto finish = [c = &context_] {
    // The level ended on its own while the bands left: its result stands.
    if (!c->Play().IsRunning()) return;
    views::ReportLevelQuit();
    // Makes the next opening reset the bar, the stars and the score.
    if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->isFirstClick = true;
    UIManager<QuitViewCtrl>::CloseFrom();
    c->Board().ResetAllEntity();
    UIManager<GameRunViewCtrl>::CloseFrom();
    c->Flow().ToBuild(0, false);
  };
  if (v) v->BaseLand(finish);
  else finish();
}

void GameRunViewCtrl::BaseLandAnimLeave() {
  if (GameRunView* v = _View()) v->BaseLandAnimLeave();
}
void GameRunViewCtrl::ProgressiveLeave() {
  if (GameRunView* v = _View()) v->ProgressiveLeave();
}
void GameRunViewCtrl::SetBarLeave() {
  if (GameRunView* v = _View()) v->SetBarLeave();
}
void GameRunViewCtrl::TargetLandLeave() {
  if (GameRunView* v = _View()) v->TargetLandLeave();
}
// Only ever disables the settings button, and RefreshBtnVisible only ever enables it. OpenSuccess
// calls the latter, so the button works again at each opening.
void GameRunViewCtrl::RefreshBtnState() {
  if (GameRunView* v = _View(); v && v->setBtn) v->setBtn->setEnabled(false);
}
void GameRunViewCtrl::RefreshBtnVisible() {
  if (GameRunView* v = _View(); v && v->setBtn) v->setBtn->setEnabled(true);
}
// Fades the mask alone; the bar and its flag stay as they are, unlike in MaskClick.
void GameRunViewCtrl::MaskClose() {
  GameRunView* v = _View();
  if (!v || !v->mask) return;
  tt::Ref<tt::Image> m(v->mask);
  FadeTo(v->mask, 0, 0.3f).OnComplete([m] {
    if (m) m->setEnabled(false);
  });
}
void GameRunViewCtrl::MaskSecOpen() {
  if (GameRunView* v = _View()) v->MaskSecOpen();
}
void GameRunViewCtrl::MaskSecClose() {
  if (GameRunView* v = _View()) v->MaskSecClose();
}
void GameRunViewCtrl::ProgressiveBarClear() {
  if (GameRunView* v = _View()) v->ProgressiveBarClear();
  // Raised even without a view, so that the next opening still starts from an empty bar.
  isFirstClick = true;
}
void GameRunViewCtrl::SkipBtnEnable(bool on) {
  if (GameRunView* v = _View()) views::SetActive(v->skipBtn, on);
}
// Enables the energy meter by hiding its lock.
void GameRunViewCtrl::EnergyLockEnable() {
  if (GameRunView* v = _View()) views::SetActive(v->propLockIcon[kEnergyLock], false);
}
tt::Transform* GameRunViewCtrl::GetEnergy() const {
  GameRunView* v = _View();
  return v ? v->m_EnergySphere : nullptr;
}

// Adapts the screen to the level number. Level 1 hides the prop band and the exit button and opens
// the finger guide; four other levels introduce a feature through a guide panel, and the energy
// lock is set last.
void GameRunViewCtrl::CheckCurrentLevel() {
  GameRunView* v = _View();
  if (!v) return;
  const int32_t id = context_.Level().LevelID();
  bool first = id == 1;
  views::SetActive(v->baseland, !first);
  views::SetActive(v->exitBtn, !first);
  if (first) UIManager<FingerGuideViewCtrl>::OpenFrom();

  const LevelDataMgr& data = LevelDataMgr::Instance();
  int32_t guide = 0;
  // The first match wins, so at most one guide is chosen for a level.
  if (id == data.EnergyLevel) guide = kGuideEnergy;
  else if (id == data.MissileLevel) guide = kGuideRocket;
  else if (id == data.StarLevel) guide = kGuideStar;
  else if (id == data.BottleLevel) guide = kGuideBottle;
  JPropsDataMgr& props = JPropsDataMgr::Instance();
  // Read before this level's marker is stored: on its first showing the meter stays
  // locked until the guide's unlock button opens it.
  const bool energyKnown = props.HasProp(kGuideEnergy) || id > data.EnergyLevel;
  // The marker is stored before the panel opens and written at once, so the guide
  // shows once per player even if the game ends during it.
  if (guide != 0 && !props.HasProp(guide)) {
    props.AddProp(guide);
    props.WriteData();
    UIManager<GuideViewCtrl>::OpenFrom();
  }
  views::SetActive(v->propLockIcon[kEnergyLock], !energyKnown);
}

}  // namespace game
