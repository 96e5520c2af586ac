/*
 * Runs the town's build panel, star chest bar and reward panel. After a settlement the bar's
 * CtrlUpdate launches the won stars one by one, then CheckBoxState either slides the bar away and
 * calls ShowCreate or makes the full chest clickable. That click opens the reward panel, where
 * Open pays the row, CtrlUpdate reveals the items and Get disposes of the panel. The views keep
 * the nodes and their home positions, read once in InitCommponent before anything moves. The
 * controllers find each other through UIManager and check for null, as the other panel may not be
 * there.
 */
#include "game/views/TownViews.h"

#include <algorithm>

#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "game/views/MainView.h"
#include "game/views/ViewKit.h"

namespace game {

using views::FadeTo;
using views::MoveTo;
using views::RT;
using views::ScaleTo;

namespace {

void SetInteractable(tt::Button* b, bool on) {
  if (b) b->setInteractable(on);
}

// Uniform Catmull-Rom through three points with doubled ends: t in [0, 1].
tt::Vector2 CatmullRom(const std::array<tt::Vector2, 3>& p, float t) {
  // The whole part of s picks the segment and the rest is u: t = 0.75 gives s = 1.5, so segment 1
  // at u = 0.5. At t = 1 the segment stays 1 and u reaches 1, which is the end point.
  const float s = std::clamp(t, 0.0f, 1.0f) * 2;
  const int seg = s >= 1 ? 1 : 0;
  const float u = s - static_cast<float>(seg);
  const tt::Vector2 b = p[seg], c = p[seg + 1];
  // The same neighbours serve both segments: p[0] is the doubled start for the first and the true
  // previous point for the second; p[2] is the true next point for the first and the doubled end
  // for the second.
  const tt::Vector2 before = p[0], after = p[2];
  const tt::Vector2 m1 = (c - before) * 0.5f, m2 = (after - b) * 0.5f;
  const float u2 = u * u, u3 = u2 * u;
  // At u = 0 only b is left and at u = 1 only c, so the curve passes through the middle point
  // without a jump.
  return b * (2 * u3 - 3 * u2 + 1) + m1 * (u3 - 2 * u2 + u) + c * (-2 * u3 + 3 * u2) + m2 * (u3 - u2);
}

tt::Vector2 AnchoredOf(tt::RectTransform* rt) { return rt ? rt->anchoredPosition() : tt::Vector2{}; }

}  // namespace

// ================================ build panel ================================

void BuildView::InitCommponent() {
  views::LoadViewAtlases();
  build = Find<tt::Button>("Bg/Build");
  helpView = Find<tt::Image>("helpView");
  arrow = Find<tt::Image>("helpView/arrow");
  land = RT(FindNode("Bg"));
  landPos = AnchoredOf(land);
  BindButton("Bg/Build", BuildMes::Build, true);
}

void BuildViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  BuildView* v = _View();
  if (!v) return;
  if (v->land) {
    // A slide still running from an earlier opening would pull against the new one.
    tt::Tween::Kill(v->land);
    v->land->setAnchoredPosition(kBandOut);
    MoveTo(v->land, v->landPos, kBandSeconds);
  }
  // The help shows while the stored level is 2 or lower.
  const bool firstLevel = JUserDataMgr::Instance().GetLevel() <= 2;
  if (tt::Transform* help = v->helpView ? v->helpView->transform() : nullptr) {
    views::SetScale(help, 0);
    views::SetAlpha(v->arrow, 0);
    help->gameObject()->SetActive(firstLevel);
    if (firstLevel) {
      ScaleTo(help, 1, kBandSeconds);
      // The image may be gone when the fade ends, so the callback holds a Ref and tests it.
      tt::Ref<tt::Image> arrow(v->arrow);
      FadeTo(v->arrow, 1, kBandSeconds).OnComplete([arrow] {
        if (!arrow) return;
        if (auto* a = arrow->gameObject()->GetComponent<tt::Animator>()) a->SetTrigger("play");
      });
    }
  }
  views::PlaySound(kOpenSound);
}

// Checked on each update, because whether the building can be confirmed may change while the panel
// is open. The button also stays off once its one shot is taken, so a building isn't confirmed
// twice.
void BuildViewCtrl::CtrlUpdate(float) {
  // The build button works only while the building stands on free cells.
  if (BuildView* v = _View(); v && v->build)
    v->build->setInteractable(context_.Town().CanConfirm() && !v->oneShotTaken());
}

void BuildViewCtrl::ProcessEvent(const MessageBody& msg) {
  BuildView* v = _View();
  if (msg.msgId != BuildMes::Build || !v) return;
  views::ClickSound();
  if (!context_.Town().CanConfirm()) {
    // CtrlUpdate keeps the button off while the shot counts as taken, so a refused click has to
    // give it back.
    v->ResetOneShot();
    return;
  }
  // Undoes the SetPlayInteractable(false) made by BoxBarViewCtrl::OpenSuccess before the stars
  // fly.
  if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) main->SetPlayInteractable(true);
  if (tt::Transform* help = v->helpView ? v->helpView->transform() : nullptr;
      help && help->gameObject()->activeSelf()) {
    FadeTo(v->arrow, 0, kBandSeconds);
    tt::Ref<tt::Transform> keep(help);
    // The help is switched off only when the shrink has ended; doing it sooner would cut the
    // animation.
    ScaleTo(help, 0, kBandSeconds).OnComplete([keep] {
      if (keep) keep->gameObject()->SetActive(false);
    });
  } else if (v->land) {
    v->land->setAnchoredPosition(kBandOut);
  }
  context_.Town().AddNowBuild();
}

// ================================ star chest bar ================================

void BoxBarView::InitCommponent() {
  views::LoadViewAtlases();
  animator = Find<tt::Animator>("Bar_Box/Icon");
  box = RT(FindNode("Bar_Box"));
  boxButton = Find<tt::Button>("Bar_Box");
  barButton = Find<tt::Button>("Bar_Box/B_Box");
  guideMask = Find<tt::Image>("GuideMask");
  getStar = Find<tt::Image>("Bar_Box/vfx_GetStar0");
  trail = FindNode("Bar_Box/vfx_Trail");
  fill = Find<tt::Image>("Bar_Box/B_Box/Bar_prog");
  progress = Find<tt::Text>("Bar_Box/B_Box/Bar_prog/Text");
  fullInfo = FindNode("Bar_Box/FullInfo");
  targetPos = FindNode("Bar_Box/targetPos");
  starRoot = RT(FindNode("StarRoot"));
  for (int i = 0; i < kStars; ++i) {
    stars[i] = RT(FindNode(views::Idx("StarRoot/Star", i)));
    sweeps[i] = RT(FindNode(views::Idx("StarRoot/Star", i) + "/Sweep"));
  }
  arrow = Find<tt::Image>("arrow");
  // The home that Reset and BoxMove bring the bar back to, so it has to be read before the first
  // slide.
  boxPos = AnchoredOf(box);
  BindButton("Bar_Box", BoxBarMes::BoxClick);
  BindButton("Bar_Box/B_Box", BoxBarMes::BoxClick);
}

void BoxBarView::ShowProgress(int32_t n, bool settlement) {
  const bool full = n >= chest::kStarsPerChest;
  views::SetText(progress, full ? "充满" : std::to_string(n) + "/" + std::to_string(chest::kStarsPerChest));
  SetInteractable(boxButton, full && !settlement);
  SetInteractable(barButton, full && !settlement);
  if (fill) fill->setFillAmount(full ? 1 : static_cast<float>(n) / chest::kStarsPerChest);
  views::SetActive(fullInfo, full);
  // Set here but not cleared for a lower count; ProcessEvent clears it when the chest is clicked.
  if (full && animator) animator->SetBool("boxFull", true);
}

void BoxBarView::Reset() {
  if (box) {
    tt::Tween::Kill(box);
    box->setAnchoredPosition(boxPos);
    views::SetScale(box, 1);
  }
  views::SetActive(trail, false);
  views::SetActive(arrow, false);
  views::SetActive(guideMask, false);
  views::SetAlpha(getStar, 0);
  for (int i = 0; i < kStars; ++i) {
    if (!stars[i]) continue;
    // Stops a flight that was cut short, which would otherwise go on moving the star after it is
    // put back.
    tt::Tween::Kill(stars[i]);
    stars[i]->setAnchoredPosition(starInitPos);
    stars[i]->gameObject()->SetActive(false);
    views::SetScale(stars[i], 0.5f);
  }
}

// Flies star i to the chest on one 3 second timeline. It moves to kStart1 by 0.5, to kStart2 by
// 0.8, and the sweep runs until 1.3. The curve to the chest lasts from 1.3 to 2.3, the shrink from
// 1.3 to 2.8; then `arrived` runs and the star fades until 3.0. `arrived` must be callable, and it
// isn't called when the star node is missing.
void BoxBarView::AnimateStar(int i, std::function<void()> arrived) {
  static constexpr tt::Vector2 kStart1[kStars] = {{-350, -250}, {0, -250}, {350, -250}};
  static constexpr tt::Vector2 kStart2[kStars] = {{-250, -500}, {0, -500}, {250, -500}};
  static constexpr tt::Vector2 kControl[kStars] = {{0, -150}, {200, -50}, {400, 50}};
  tt::RectTransform* star = i >= 0 && i < kStars ? stars[i] : nullptr;
  if (!star) return;
  tt::RectTransform* sweep = sweeps[i];
  tt::Vector2 landing = kControl[i];
  if (targetPos && starRoot) {
    // The target lies under the bar and the stars under starRoot, so its world position is
    // converted into starRoot's space. Without either node the star lands on its control point.
    const tt::Vector3 local = starRoot->InverseTransformPoint(targetPos->position());
    landing = {local.x, local.y};
  }
  star->gameObject()->SetActive(true);
  tt::Image* img = star->gameObject()->GetComponent<tt::Image>();
  views::SetAlpha(img, 1);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(MoveTo(star, kStart1[i], 0.5f)).Join(tt::DOScale(star, tt::Vector3{0.75f, 1.25f, 1}, 0.5f));
  seq.Append(MoveTo(star, kStart2[i], 0.3f)).Join(ScaleTo(star, 1, 0.3f));
  // Both branches last 0.5 seconds, so the fixed times below hold with or without a sweep.
  if (sweep)
    seq.Append(MoveTo(sweep, {120, sweep->anchoredPosition().y}, 0.5f));
  else
    seq.AppendInterval(0.5f);
  tt::Ref<tt::RectTransform> keep(star), keepSweep(sweep);
  // Puts the sweep back to its left start for the star's next flight.
  seq.InsertCallback(1.3f, [keepSweep] {
    if (tt::RectTransform* s = keepSweep.get()) s->setAnchoredPosition({-112, s->anchoredPosition().y});
  });
  // Starts at kStart2, where the second move ended, so the star doesn't jump as the curve takes
  // over.
  const std::array<tt::Vector2, 3> path{kStart2[i], kControl[i], landing};
  seq.Insert(1.3f, tt::Tween::Virtual(star, 0, 1, 1.0f, [keep, path](float t) {
               if (keep) keep->setAnchoredPosition(CatmullRom(path, t));
             }));
  seq.Insert(1.3f, ScaleTo(star, 0.25f, 1.5f));
  seq.InsertCallback(2.8f, [arrived = std::move(arrived)] { arrived(); });
  seq.Insert(2.8f, FadeTo(img, 0, 0.2f));
  tt::Vector2 home = starInitPos;
  // Ties the whole sequence to the star, so that the Kill in Reset can stop it.
  seq.SetTarget(star);
  // Leaves the star as Reset does: hidden, at its start and at half size, with its alpha restored
  // for the next flight.
  seq.OnComplete([keep, home] {
    tt::RectTransform* s = keep.get();
    if (!s) return;
    views::SetAlpha(s->gameObject()->GetComponent<tt::Image>(), 1);
    s->gameObject()->SetActive(false);
    s->setAnchoredPosition(home);
    views::SetScale(s, 0.5f);
  });
}

void BoxBarViewCtrl::OpenFrom(const tt::Objects& data) {
  // Stored before the base call, because OpenSuccess reads it.
  Settlement = tt::BoxBool(data, 0);
  ViewCtrl::OpenFrom(data);
}

void BoxBarViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  BoxBarView* v = _View();
  if (!v) return;
  // Closed while its stars flew (a tab over the town): the end check still runs, or
  // the building they lead to would never be offered.
  const bool cutShort = starPlay && !Settlement && m_starState != StarState::Over;
  v->Reset();
  RefreshBoxProgressive();
  starPlay = false;
  m_starState = StarState::None;
  // Has to follow Reset, which would kill the slide that CheckBoxState starts and put the bar back
  // home.
  if (cutShort) CheckBoxState();
  if (!Settlement) return;
  // The refresh above turns the buttons on for a full chest; this second draw keeps them off until
  // the stars have been dealt with.
  v->ShowProgress(JUserDataMgr::Instance().GetTreasureCount(), true);
  // The clamp keeps the count within the star nodes. With 0 stars there is no flight, and the end
  // check runs at once.
  m_starCount = std::clamp(context_.PanelLevel().GetStar(), 0, BoxBarView::kStars);
  if (m_starCount == 0) {
    CheckBoxState();
    return;
  }
  if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) main->SetPlayInteractable(false);
  starPlay = true;
  m_starState = StarState::First;
  time_ = 0;
}

void BoxBarViewCtrl::RefreshBoxProgressive() {
  if (BoxBarView* v = _View()) v->ShowProgress(JUserDataMgr::Instance().GetTreasureCount(), false);
}

void BoxBarViewCtrl::CtrlUpdate(float ms) {
  BoxBarView* v = _View();
  if (!starPlay || !v) return;
  time_ += ms;
  // Captures nothing and looks the bar up again, since the panel may have closed by the time a
  // star lands.
  auto starArrived = [] {
    BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl();
    BoxBarView* view = bar ? bar->_View() : nullptr;
    if (!view) return;
    view->ShowProgress(JUserDataMgr::Instance().GetTreasureCount(), true);
    if (view->getStar) {
      view->getStar->setAlpha(1);
      FadeTo(view->getStar, 0, 0.4f);
    }
  };
  switch (m_starState) {
    case StarState::First:
    case StarState::Second:
    case StarState::Third: {
      // time_ starts at 0, so the first star waits timeMax as well.
      if (time_ < timeMax) return;
      const int i = static_cast<int>(m_starState) - 1;
      v->AnimateStar(i, starArrived);
      time_ = 0;
      // With 2 stars, First launches star 0 and 2 > 1 leads to Second; that launches star 1, and
      // as 2 > 2 fails, Fouth follows.
      m_starState = m_starCount > i + 1 ? static_cast<StarState>(i + 2) : StarState::Fouth;
      break;
    }
    case StarState::Fouth:
      // Counted from the launch of the last star, not from its landing, because time_ is set to 0
      // at the launch.
      if (time_ < kEndWait) return;
      CheckBoxState();
      time_ = 0;
      // Over tells OpenSuccess that the end check has run, so a close during the last wait doesn't
      // bring it about again.
      m_starState = StarState::Over;
      overTimer = 0;
      break;
    case StarState::Over:
      overTimer += ms;
      if (overTimer < kOverWait) return;
      m_starState = StarState::None;
      starPlay = false;
      break;
    default: break;
  }
}

// Decides what follows the stars. Below a full chest the bar slides away and ShowCreate is called
// when the slide ends. With a full chest the buttons come on; the first time, the guide mask goes
// up and ShowCreate isn't called here, while later ShowCreate is called at once.
void BoxBarViewCtrl::CheckBoxState() {
  BoxBarView* v = _View();
  if (!v) return;
  if (JUserDataMgr::Instance().GetTreasureCount() < chest::kStarsPerChest) {
    views::SetActive(v->trail, true);
    // Without a box node the empty tween tests false below, and `done` runs directly.
    tt::Tween t = v->box ? MoveTo(v->box, {kAwayX, v->boxPos.y}, 0.5f) : tt::Tween{};
    auto done = [c = &context_] {
      // The bar may have closed during the slide, so it is looked up again; ShowCreate runs either
      // way.
      if (BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl(); bar && bar->_View())
        views::SetActive(bar->_View()->trail, false);
      c->Town().ShowCreate();
    };
    if (t)
      t.OnComplete(done);
    else
      done();
    return;
  }
  SetInteractable(v->boxButton, true);
  SetInteractable(v->barButton, true);
  JPropsDataMgr& flags = JPropsDataMgr::Instance();
  if (flags.HasProp(kGuideBoxFull)) {
    views::SetActive(v->trail, false);
    context_.Town().ShowCreate();
    return;
  }
  // Recorded as the mask goes up, so the guide shows once. RewardViewCtrl::Get reads the same flag
  // before it takes the mask down.
  flags.AddProp(kGuideBoxFull);
  BoxMaskVisible(true);
}

void BoxBarViewCtrl::BoxMove(bool away) {
  BoxBarView* v = _View();
  if (!v || !v->box) return;
  tt::Tween::Kill(v->box);
  // Moves only x; y stays where the box is now.
  MoveTo(v->box, {away ? kAwayX : v->boxPos.x, v->box->anchoredPosition().y}, 0.3f);
}

// Jumps to the last wait without running CheckBoxState. CtrlUpdate counts that wait only while
// starPlay is true.
void BoxBarViewCtrl::SetOver() {
  m_starState = StarState::Over;
  overTimer = 0;
}

// Raises or clears the guide over the full chest. The board's build control is off while the guide
// is up, and the box is drawn at 1.5 times its size.
void BoxBarViewCtrl::BoxMaskVisible(bool on) {
  BoxBarView* v = _View();
  if (!v) return;
  context_.Board().SetControlBuild(!on);
  if (on) {
    views::SetActive(v->guideMask, true);
    if (v->guideMask) {
      // Starts clear, so that the fade has somewhere to come from.
      v->guideMask->setColor({1, 1, 1, 0});
      FadeTo(v->guideMask, 0.9f, 0.3f);
    }
    views::SetActive(v->arrow, true);
    views::SetAlpha(v->arrow, 0);
    FadeTo(v->arrow, 1, 0.3f);
    views::SetScale(v->box, 1.5f);
    return;
  }
  views::SetAlpha(v->guideMask, 0);
  views::SetActive(v->guideMask, false);
  views::SetActive(v->arrow, false);
  views::SetScale(v->box, 1);
}

void BoxBarViewCtrl::ProcessEvent(const MessageBody& msg) {
  BoxBarView* v = _View();
  // The chest and its bar send the same message, so the state of boxButton stands for both;
  // ShowProgress and CheckBoxState set the two together.
  if (msg.msgId != BoxBarMes::BoxClick || !v || !v->boxButton || !v->boxButton->interactable()) return;
  // One opening at a time, and only of a full chest.
  if (RewardViewCtrl* reward = UIManager<RewardViewCtrl>::ViewCtrl(); reward && reward->View) return;
  if (JUserDataMgr::Instance().GetTreasureCount() < chest::kStarsPerChest) return;
  if (v->animator) v->animator->SetBool("boxFull", false);
  views::PlaySound(kOpenSound);
  UIManager<RewardViewCtrl>::OpenFrom();
}

// ================================ reward panel ================================

void RewardView::InitCommponent() {
  views::LoadViewAtlases();
  open = Find<tt::Button>("Btn_Open");
  get = Find<tt::Button>("Btn_Get");
  chest = RT(FindNode("baoxiang"));
  chestAnim = Find<tt::Animator>("baoxiang");
  chestFx = {FindNode("baoxiang/vfx_1"), FindNode("baoxiang/vfx_2")};
  for (int k = 0; k < kItems; ++k) {
    const std::string item = views::Idx("Img_GiftItem", k);
    items[k] = RT(FindNode(item));
    itemFx[k] = FindNode(item + "/vfx");
    names[k] = Find<tt::Text>(item + "/Text");
    icons[k] = Find<tt::Image>(item + "/Image (1)");
    counts[k] = Find<tt::Text>(item + "/Image (1)/Text");
    // Read before Reset moves the items to the chest; Reveal sends them back here.
    homes[k] = AnchoredOf(items[k]);
  }
  BindButton("Btn_Open", RewardMes::openClick, true);
  BindButton("Btn_Get", RewardMes::getClick);
}

void RewardView::Reset() {
  views::SetActive(open, true);
  SetInteractable(open, true);
  if (chestAnim) {
    chestAnim->SetTrigger("Init");
    chestAnim->SetBool("IsOpen", false);
  }
  views::SetActive(get, false);
  // Gathers the items, small and hidden, where the chest stands, so that Reveal seems to throw
  // them out of it.
  const tt::Vector2 at = AnchoredOf(chest);
  for (int k = 0; k < kItems; ++k) {
    if (items[k]) {
      tt::Tween::Kill(items[k]);
      items[k]->setAnchoredPosition(at);
      views::SetScale(items[k], 0.2f);
    }
    views::SetActive(items[k], false);
    views::SetActive(itemFx[k], false);
  }
  for (tt::Transform* fx : chestFx) views::SetActive(fx, false);
}

// Moves item k from the chest to its home. The effect and `landed` wait for the end of the move,
// so `landed` must be callable; an index out of range or a missing node does nothing.
void RewardView::Reveal(int k, std::function<void()> landed) {
  tt::RectTransform* item = k >= 0 && k < kItems ? items[k] : nullptr;
  if (!item) return;
  item->gameObject()->SetActive(true);
  tt::Ref<tt::Transform> fx(itemFx[k]);
  MoveTo(item, homes[k], 0.5f).SetEase(tt::Ease::OutBack).OnComplete([fx, landed = std::move(landed)] {
    if (fx) fx->gameObject()->SetActive(true);
    landed();
  });
  ScaleTo(item, 1, 0.5f);
}

void RewardViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  RewardView* v = _View();
  if (!v) return;
  context_.Board().SetControlBuild(false);
  timer = 0;
  isClick = false;
  m_BoxState = 0;
  opened_ = got_ = false;
  given.clear();
  // Where the rewards will stand, before the reset gathers them in the chest.
  if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) {
    // A slot without an icon keeps the zero position.
    std::array<tt::Vector3, RewardView::kItems> at{};
    for (int k = 0; k < RewardView::kItems; ++k)
      if (v->icons[k]) at[k] = v->icons[k]->transform()->position();
    main->SetGiftIconPos(at[0], at[1]);
  }
  v->Reset();
  // The row is chosen now, so an opening whose row is missing costs nothing.
  randomNum = chest::RowFor(JUserDataMgr::Instance().GetRewardNum(), tt::Random::Range(1, chest::kRowCount + 1));
  auto table = Utils::Tables::TXTReadMgr<TXTData::TChest>::Cached(std::string(TXTData::TChest::TableKey));
  hasRow_ = table && table->Find(randomNum);
  if (!hasRow_) {
    Log::DebugError("chest row " + std::to_string(randomNum) + " is missing: the chest stays shut");
    // With no row only the get button is left, so the player can still leave. opened_ stays false,
    // and Get then skips the gift animation.
    views::SetActive(v->open, false);
    views::SetActive(v->get, true);
  }
  // The 20 stars are paid when the chest opens, with its rewards (GiveRow).
}

void RewardViewCtrl::Open() {
  RewardView* v = _View();
  if (!v || opened_ || !hasRow_) return;
  // Set before GiveRow, so a second click can't take the stars and pay again.
  opened_ = true;
  if (v->chestAnim) v->chestAnim->SetBool("IsOpen", true);
  // The rewards are paid and stored here; the reveal that follows in CtrlUpdate only shows them.
  GiveRow();
  SetInteractable(v->open, false);
  for (tt::Transform* fx : v->chestFx) views::SetActive(fx, true);
  if (v->chest) tt::DOPunchScale(v->chest, {0.15f, 0.15f, 0}, 0.4f, 6, 0.5f);
  timer = 0;
  m_BoxState = 1;
  isClick = true;
  views::PlaySound(kChestSound);
}

void RewardViewCtrl::GiveRow() {
  RewardView* v = _View();
  auto table = Utils::Tables::TXTReadMgr<TXTData::TChest>::Cached(std::string(TXTData::TChest::TableKey));
  auto row = table ? table->Find(randomNum) : nullptr;
  // Returns before the stars are taken, so a missing row or view costs nothing.
  if (!row || !v) return;
  MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl();
  JUserDataMgr& user = JUserDataMgr::Instance();
  // A negative amount takes one chest's worth and leaves the surplus: 23 stars become 3.
  user.AddTreasureCount(-chest::kStarsPerChest);
  user.SubRewardNumTime(1);
  for (const chest::Award& award : chest::Parse(row->Award)) {
    const chest::Item* item = chest::Find(award.id);
    // Credit does its work inside the condition, so it must stay behind the null check. An award
    // that is unknown or not credited is neither listed nor drawn.
    if (!item || !chest::Credit(award)) continue;
    given.push_back(award);
    // Indexes the view's arrays unchecked, so each item's slot has to lie between 0 and kItems -
    // 1.
    const int k = item->slot;
    views::SetText(v->names[k], item->name);
    views::SetText(v->counts[k], "x" + std::to_string(award.count));
    if (v->icons[k]) v->icons[k]->SetSpriteByName(item->sprite);
    if (main) main->GetGiftIcon(award.id, item->sprite);
  }
  // The stars, the rewards and the counter that picked their row are stored in one
  // write the moment the rewards are shown: a relaunch neither repeats nor loses them.
  user.WriteData();
  if (BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl()) bar->RefreshBoxProgressive();
}

// Steps through the reveal after Open has set isClick. The timer isn't reset between steps, so
// timeMax1, timeMax2 and timeMax3 all count from the opening. One update takes one step at most,
// so after a long frame the steps follow in successive updates.
void RewardViewCtrl::CtrlUpdate(float ms) {
  RewardView* v = _View();
  if (!isClick || !v) return;
  timer += ms;
  auto land = [] { views::PlaySound(kLandSound); };
  if (m_BoxState == 1 && timer >= timeMax1) {
    v->Reveal(0, land);
    views::PlaySound(kLandSound);
    m_BoxState = 2;
  } else if (m_BoxState == 2 && timer >= timeMax2) {
    v->Reveal(1, land);
    m_BoxState = 3;
    views::PlaySound(kLandSound);
  } else if (m_BoxState == 3 && timer >= timeMax3) {
    views::SetActive(v->open, false);
    // The get button appears only now, after both items have been sent out.
    views::SetActive(v->get, true);
    m_BoxState = 0;
    isClick = false;
    views::PlaySound(kReadySound);
  }
}

void RewardViewCtrl::Get() {
  RewardView* v = _View();
  if (!v || got_) return;
  got_ = true;
  if (v->chestAnim) v->chestAnim->SetBool("IsOpen", false);
  views::PlaySound(kChestSound);
  const bool paid = opened_;  // the rewards were given
  // Like `paid`, copied to a local before DisposeFrom, as the members go with the controller.
  const LevelContext& context = context_;
  UIManager<RewardViewCtrl>::DisposeFrom();
  // Nothing of this panel is touched past here: it is gone.
  BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl();
  // Without the flag the guide has never been raised, so there is no mask to clear.
  if (bar && JPropsDataMgr::Instance().HasProp(BoxBarViewCtrl::kGuideBoxFull)) bar->BoxMaskVisible(false);
  if (paid) {
    if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) main->GiftAnimation();
  }
  context.Board().SetControlBuild(true);
  if (bar) bar->RefreshBoxProgressive();
}

// Repeated clicks do no harm: Open checks opened_ and Get checks got_.
void RewardViewCtrl::ProcessEvent(const MessageBody& msg) {
  switch (msg.msgId) {
    case RewardMes::openClick: Open(); break;
    case RewardMes::getClick: Get(); break;
    default: break;  // RestartClick is registered and handled by nothing
  }
}

}  // namespace game
