/*
 * Shows a tall level map with three tree segments that are reused as the content scrolls. Segments
 * and their buttons load asynchronously, and the view's Update does nothing until all of them are
 * ready. Opening calls Jump, which numbers the segments around the player; Update then recycles,
 * refreshes and places the head marker, driven by the NeedUpdate and FlyHead flags. The controller
 * starts the star flight only after that. Each refresh is given player_, flyLevel_ and _index, so
 * a level whose stars are still flying shows just those that have landed.
 */
#include "game/views/LevelView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Frame/messages/MessageCtrl.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Ease.h"
#include "game/hub/TreeLevelPosMgr.h"
#include "game/props/PropInfo.h"
#include "game/rules/LevelDataMgr.h"
#include "game/views/MainView.h"
#include "game/views/ViewKit.h"

namespace game {

namespace {

constexpr const char* kTreeAtlas = "Atlas_LevelTree/";
// Where segment 0 parks the buttons it has no place for.
constexpr tt::Vector2 kOffPicture{-5000, -5000};
// The guide marker that retires the hint of a feature level (energy, rocket, star, bottle).
int32_t GuideOfHint(int32_t type) {
  using F = LevelDataMgr::Function;
  switch (static_cast<F>(type)) {
    case F::Energy: return PropInfo::GuideId_Energy;
    case F::Missile: return PropInfo::GuideId_Rocket;
    case F::Star: return PropInfo::GuideId_Star;
    case F::Bottole: return PropInfo::GuideId_Bottle;
    // Zero means that no marker retires the hint, and UpdateLevelTips then shows it as plainly
    // new.
    default: return 0;
  }
}

TreeLevelPosMgr& Positions() { return TreeLevelPosMgr::Instance(); }

template <class T>
T* Child(tt::Transform* root, std::string_view path) {
  tt::Transform* t = root ? root->Find(path) : nullptr;
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// Swaps the sprite only when the present one is not already of that kind.
void SwapSprite(tt::Image* img, const std::string& want, const std::string& other) {
  // An image without a sprite gets one as well. With want "hua" and other "guo", a sprite named
  // with "guo" is replaced, while one with neither name stays.
  if (!img) return;
  const tt::Sprite* s = img->sprite();
  const bool isOther = s && s->name.find(other) != std::string::npos;
  if (s && !isOther) return;
  img->SetSpriteByName(kTreeAtlas + want);
  img->SetNativeSize();
}

// Levels the content has rows for: the others show locked and play nothing.
bool HasRow(int32_t level) {
  if (!LevelDataMgr::Exists()) return false;
  const auto& rows = LevelDataMgr::Instance().m_TLevels;
  return std::any_of(rows.begin(), rows.end(), [level](const auto& r) { return r && r->level == level; });
}

// A save that holds 0 still opens the map at level 1.
int32_t SavedLevel() { return std::max(1, JUserDataMgr::Instance().GetLevel()); }

}  // namespace

// ================================ button ================================

LevelBtn::LevelBtn(tt::Transform* levels, int32_t index) : Index(index), levels_(levels) {
  // The model may arrive after this button is deleted. The weak pointer expires with the button,
  // so the callback checks it before touching this.
  std::weak_ptr<int> alive = alive_;
  obj_ = Utils::Address::AddressMgr::InstantiateAsync(std::string(kTemplate), [this, alive](tt::GameObject* go) {
    if (!alive.expired()) Arrived(go);
  });
}

LevelBtn::~LevelBtn() {
  if (obj_) Utils::Address::AddressMgr::DisposeAddressGObj(obj_);
}

// Worked out on each call, so a recycled segment renumbers its buttons just by changing their ID.
int32_t LevelBtn::Level() const { return Positions().LevelOf(ID, Index); }

void LevelBtn::SetPos(tt::Vector2 pos) {
  // Kept for a model that has not arrived yet; Arrived applies it.
  cachePos = pos;
  if (m_Rect) m_Rect->setAnchoredPosition(pos);
}

// The animator's "level" integer is the only record of the stars shown; without an animator the
// answer is 0.
int32_t LevelBtn::ShownStars() const { return m_HuaAnim ? m_HuaAnim->GetInteger("level") : 0; }

void LevelBtn::ShowStars(int32_t stars) {
  if (m_HuaAnim) m_HuaAnim->SetInteger("level", std::clamp(stars, 0, m_EveryStarCount));
}

void LevelBtn::Arrived(tt::GameObject* go) {
  tt::Transform* t = go->transform();
  if (levels_) t->SetParent(levels_.get(), false);
  m_Rect = views::RT(t);
  m_Guo = Child<tt::Image>(t, "guo");
  if (tt::Transform* hua = t->Find("hua")) {
    m_Hua = hua->gameObject();
    m_HuaAnim = hua->gameObject()->GetComponent<tt::Animator>();
  }
  Tips = Child<tt::Image>(t, "Tips");
  TipsContent = Child<tt::Image>(t, "Tips/Content");
  m_Level = Child<tt::Text>(t, "Level");
  Stars = t->Find("Stars");
  if (m_Rect) m_Rect->setAnchoredPosition(cachePos);
  if (auto* button = go->GetComponent<tt::Button>())
    button->onClick.AddListener([this, alive = std::weak_ptr<int>(alive_)] {
      // The level is read at the click and not at binding, since recycling changes it.
      if (!alive.expired()) MessageSend::Send(LevelViewMes::ClickLevel, {tt::Box(Level())});
    });
  // Set last, because LevelTree::Ready takes it to mean that the parts above have been looked up.
  ModelReady = true;
}

// ================================ segment ================================

LevelTree::LevelTree(tt::Transform* content, int32_t id) : ID(id), content_(content) {
  std::weak_ptr<int> alive = alive_;
  obj_ = Utils::Address::AddressMgr::InstantiateAsync(std::string(kTemplate), [this, alive](tt::GameObject* go) {
    if (!alive.expired()) Arrived(go);
  });
}

LevelTree::~LevelTree() {
  // The buttons go first, as their objects hang under this segment's own object.
  m_Levels.clear();
  if (obj_) Utils::Address::AddressMgr::DisposeAddressGObj(obj_);
}

void LevelTree::Arrived(tt::GameObject* go) {
  tt::Transform* t = go->transform();
  if (content_) t->SetParent(content_.get(), false);
  m_Root = views::RT(t);
  m_TopCloud = views::RT(t->Find("TopCloud"));
  m_Tree = Child<tt::Image>(t, "Tree");
  Levels = t->Find("Levels");
  std::weak_ptr<int> alive = alive_;
  Positions().ReadyData([this, alive] {
    // ModelOK also keeps a repeated callback from adding the buttons twice.
    if (alive.expired() || ModelOK) return;
    // Segment 0 gets the full number of buttons too, because the same object may later serve
    // higher up the map.
    for (int32_t i = 0; i < Positions().OtherLevelCount; ++i)
      m_Levels.push_back(std::make_unique<LevelBtn>(Levels.get(), i));
    UpdatePos();
    ModelOK = true;
  });
}

bool LevelTree::Ready() const {
  return ModelOK && std::all_of(m_Levels.begin(), m_Levels.end(), [](const auto& b) { return b->ModelReady; });
}

void LevelTree::UpdatePos() {
  const TreeLevelPosMgr& pos = Positions();
  for (auto& btn : m_Levels) {
    const auto i = static_cast<size_t>(btn->Index);
    // If FirstLevelCount were 6, segment 0 would place indices 0 to 5 and park the rest; a higher
    // segment uses them all.
    if (ID != 0)
      btn->SetPos(pos.OtherLevelPos[i]);
    else
      btn->SetPos(btn->Index < pos.FirstLevelCount ? pos.FirstLevelPos[i] : kOffPicture);
  }
}

LevelBtn* LevelTree::Find(int32_t level) const {
  for (const auto& btn : m_Levels) {
    if (btn->Level() != level || !btn->ModelReady) continue;
    // A parked button still computes a level number. Null here lets the caller go on to the next
    // segment, where that level can have a visible button.
    if (ID == 0 && btn->Index >= Positions().FirstLevelCount) return nullptr;
    return btn.get();
  }
  return nullptr;
}

// The IDs are set in a first pass, because button texts, positions and looks all derive from them.
// A held level of 0 means that no stars are in flight.
void LevelTree::UpdateData(int32_t current, int32_t held, int32_t heldStars) {
  for (auto& btn : m_Levels) {
    btn->ID = ID;
    views::SetText(btn->m_Level.get(), std::to_string(btn->Level()));
  }
  UpdatePos();
  if (tt::Image* tree = m_Tree.get()) {
    // Changes the picture only when the segment moves between foot and trunk; a tree without a
    // sprite gets one in either case.
    const tt::Sprite* s = tree->sprite();
    const bool bottom = s && s->name.find("Bottom") != std::string::npos;
    if (ID != 0 && (bottom || !s)) tree->SetSpriteByName(std::string(kTreeAtlas) + "Middle");
    if (ID == 0 && !bottom) tree->SetSpriteByName(std::string(kTreeAtlas) + "Bottom");
  }
  for (auto& btn : m_Levels) {
    if (!btn->ModelReady) continue;
    // The map ends at the highest playable level.
    const bool onMap = btn->Level() <= LevelView::kMaxLevel;
    views::SetActive(btn->m_Rect.get(), onMap);
    if (!onMap) continue;
    UpdateLevelBG(*btn, current, held, heldStars);
    UpdateLevelTips(*btn, current);
  }
}

void LevelTree::UpdateLevelBG(LevelBtn& btn, int32_t current, int32_t held, int32_t heldStars) {
  const int32_t level = btn.Level();
  tt::GameObject* hua = btn.m_Hua.get();
  // With current at 12, level 11 shows its flower and stars, level 12 the "hua" picture and level
  // 13 the "guo" picture.
  if (level < current) {
    views::SetEnabled(btn.m_Guo.get(), false);
    if (hua && !hua->activeSelf()) hua->SetActive(true);
    views::SetActive(btn.Stars.get(), true);
    // With 3 stars saved and 1 landed, the held level shows 1.
    btn.ShowStars(level == held ? heldStars : JLevelDataMgr::Instance().GetStarByLevel(level));
    return;
  }
  views::SetEnabled(btn.m_Guo.get(), true);
  if (hua && hua->activeSelf()) {
    // Cleared before hiding, because ShowStarEveryOne only raises the count: a leftover 3 would
    // mask the first star of another level.
    btn.ShowStars(0);
    hua->SetActive(false);
  }
  views::SetActive(btn.Stars.get(), false);
  if (level == current)
    SwapSprite(btn.m_Guo.get(), "hua", "guo");
  else
    SwapSprite(btn.m_Guo.get(), "guo", "hua");
}

void LevelTree::UpdateLevelTips(LevelBtn& btn, int32_t current) {
  const int32_t level = btn.Level();
  bool show = false;
  int32_t type = -1;
  std::string icon;
  // NeedShow fills type and icon, and is asked only about locked levels that have a row.
  if (level > current && HasRow(level) && LevelDataMgr::Instance().NeedShow(level, type, icon)) {
    using F = LevelDataMgr::Function;
    if (type == static_cast<int32_t>(F::NewItem)) {
      show = true;
      if (btn.Tips) btn.Tips->SetSpriteByName("Aims/item");
    } else if (const int32_t guide = GuideOfHint(type)) {
      // A feature's hint disappears once the player owns its guide marker, which is stored as a
      // prop.
      show = !JPropsDataMgr::Instance().HasProp(guide);
    } else {
      show = true;
      if (btn.Tips) btn.Tips->SetSpriteByName("Aims/new");
    }
  }
  if (show && btn.TipsContent) {
    btn.TipsContent->SetSpriteByName("Aims/" + icon);
    btn.TipsContent->SetNativeSize();
    if (btn.Tips) btn.Tips->SetNativeSize();
  }
  views::SetEnabled(btn.Tips.get(), show);
  views::SetEnabled(btn.TipsContent.get(), show);
}

void LevelTree::DriftCloud(float ms) {
  tt::RectTransform* cloud = m_TopCloud.get();
  if (!cloud) return;
  tt::Vector2 p = cloud->anchoredPosition();
  // Runs right until m_RightX, then starts again at a random x left of the middle; the height
  // stays the same.
  if (p.x < m_RightX)
    p.x += m_MoveSpeed * ms;
  else
    p.x = static_cast<float>(tt::Random::Range(-1300, -1000));
  cloud->setAnchoredPosition(p);
}

// ================================ view ================================

void LevelView::InitCommponent() {
  views::LoadViewAtlases();
  m_Cloud = views::RT(FindNode("Cloud"));
  m_Head = views::RT(FindNode("head"));
  m_ScrollView = Find<M_ScrollRect>("Scroll View");
  m_Content = views::RT(FindNode("Scroll View/Viewport/Content"));
  BindButton("Btn_Back", LevelViewMes::CloseClick);
  // Created top first: element 0 is the lowest segment.
  for (int32_t id = m_TreeCount - 1; id >= 0; --id)
    m_LevelTrees[static_cast<size_t>(id)] = std::make_unique<LevelTree>(m_Content, id);
  for (int i = 0; i < flyStarCount; ++i) {
    // The nodes count from 1, the array from 0.
    m_FlyStar[static_cast<size_t>(i)] = views::RT(FindNode(views::Idx("flyStar", i + 1)));
    views::SetActive(m_FlyStar[static_cast<size_t>(i)], false);
  }
  FlyHead = true;
  FirstFly = true;
}

float LevelView::m_ContentY() const { return m_Content ? m_Content->anchoredPosition().y : 0; }

void LevelView::SetContentY(float y) {
  if (m_Content) m_Content->setAnchoredPosition({m_Content->anchoredPosition().x, y});
}

void LevelView::Jump(int32_t playerLevel, int32_t lastPlayed) {
  player_ = std::clamp(playerLevel, 1, kMaxLevel);
  lastPlayed_ = lastPlayed;
  const int32_t s = Positions().SegmentOf(player_);
  // Consecutive IDs from the player's segment up: segment 4 gives 4, 5, 6. Recycle relies on this
  // order when it numbers the segment it moves.
  for (int32_t e = 0; e < m_TreeCount; ++e) m_LevelTrees[static_cast<size_t>(e)]->ID = s + e;
  // Above the foot, start just past the point where the lowest segment would be
  // recycled downwards; the centring then brings the player's button to the middle.
  SetContentY(s > 0 ? -0.5f * TreeHeight - 1 : 0);
  if (m_ScrollView) m_ScrollView->StopMovement();
  NeedUpdate = true;
  FlyHead = true;
  FirstFly = true;
}

int32_t LevelView::UpperSegment() const {
  const TreeLevelPosMgr& pos = Positions();
  // The highest ID the lowest segment may reach by recycling. If the last level lay in segment 40,
  // the second term would be 38, which puts 40 on top; a larger RecycleBound wins.
  return std::max(pos.RecycleBound(player_), pos.SegmentOf(kMaxLevel) - (m_TreeCount - 1));
}

void LevelView::PlaceTrees() {
  for (int32_t e = 0; e < m_TreeCount; ++e) {
    LevelTree& tree = *m_LevelTrees[static_cast<size_t>(e)];
    // The height follows the place in the array and not the ID, so the content's coordinates stay
    // small however high the map goes.
    if (tree.m_Root) tree.m_Root->setAnchoredPosition({0, TreeHeight * static_cast<float>(e)});
  }
}

void LevelView::RefreshAll() {
  PlaceTrees();
  for (auto& tree : m_LevelTrees) tree->UpdateData(player_, flyLevel_, _index);
}

void LevelView::Update(float ms) {
  if (!ModelAllReady) {
    ModelAllReady = std::all_of(m_LevelTrees.begin(), m_LevelTrees.end(), [](const auto& t) { return t->Ready(); });
    if (!ModelAllReady) return;
  }
  if (m_Cloud) {
    tt::Vector2 p = m_Cloud->anchoredPosition();
    if (p.x < m_RightX)
      p.x += m_MoveSpeed * ms;
    else
      p = {-1000, static_cast<float>(tt::Random::Range(-960, 990))};
    m_Cloud->setAnchoredPosition(p);
  }
  for (auto& tree : m_LevelTrees) tree->DriftCloud(ms);
  // Comes before the refresh, so that a segment recycled in this tick is refreshed under its new
  // ID.
  Scroll();
  if (NeedUpdate) {
    RefreshAll();
    std::weak_ptr<int> alive = alive_;
    tt::Tween::DelayedCall(m_Content, 0.1f, [this, alive] {
      if (!alive.expired()) JumpMiddlePos();
    });
    NeedUpdate = false;
  }
  // Comes after the refresh, because the search for the player's button needs the IDs just handed
  // out.
  if (FlyHead) SetHeadPos();
}

void LevelView::Scroll() {
  const float y = m_ContentY();
  // The two limits lie one TreeHeight apart, which prevents flipping to and fro. With a height of
  // 1000, y = -1510 recycles upwards and becomes -510, still below the -500 that would recycle
  // downwards.
  if (m_LevelTrees[0]->ID < UpperSegment() && y < -1.5f * TreeHeight)
    Recycle(true);
  else if (m_LevelTrees[0]->ID > 0 && y > -0.5f * TreeHeight)
    Recycle(false);
}

void LevelView::Recycle(bool up) {
  auto& t = m_LevelTrees;
  if (up) {
    // The lowest segment goes to the top.
    std::rotate(t.begin(), t.begin() + 1, t.end());
    t[2]->ID = t[1]->ID + 1;
    // Siblings draw in order, so the new top segment goes behind the others, and a new lowest one
    // goes in front of the other two.
    if (t[2]->m_Root) t[2]->m_Root->SetAsFirstSibling();
  } else {
    // Rotating three elements by two brings the last one to the front.
    std::rotate(t.begin(), t.begin() + 2, t.end());
    t[0]->ID = t[1]->ID - 1;
    if (t[0]->m_Root) t[0]->m_Root->SetSiblingIndex(2);
  }
  PlaceTrees();
  (up ? t[2] : t[0])->UpdateData(player_, flyLevel_, _index);
  // Every segment left in place has just moved by one height, so the content moves the other way
  // and the picture stands still.
  const float y = m_ContentY() + (up ? TreeHeight : -TreeHeight);
  if (m_ScrollView && m_Content)
    m_ScrollView->SetPostionUpdate({m_Content->anchoredPosition().x, y});
  else
    SetContentY(y);
  // The marker hangs on a button whose level may have changed, so it is attached again, and
  // FirstFly makes it jump there without gliding.
  FlyHead = true;
  FirstFly = true;
}

tt::RectTransform* LevelView::GetFlyTarget(int32_t levelID) const {
  for (const auto& tree : m_LevelTrees)
    if (LevelBtn* btn = tree->Find(levelID)) return btn->m_Rect.get();
  return nullptr;
}

tt::Vector2 LevelView::InView(const tt::Transform* t) const {
  if (!t || !_ui) return {};
  tt::Vector3 p = _ui->InverseTransformPoint(t->position());
  return {p.x, p.y};
}

void LevelView::SetHeadPos() {
  if (!m_Head) return;
  tt::RectTransform* target = GetFlyTarget(player_);
  if (!target) {
    // The player's segment is off the map: the marker waits for its button.
    m_Head->SetParent(_ui.get(), false);
    views::SetActive(m_Head, false);
    // FlyHead stays set, so each following tick tries again until the button is back.
    return;
  }
  views::SetActive(m_Head, true);
  tt::Tween::Kill(m_Head);
  if (FirstFly) {
    m_Head->SetParent(target, false);
    m_Head->setAnchoredPosition(Pos);
    FirstFly = false;
  } else {
    // Keeps its place on the screen while changing parent, then glides to Pos on the new button.
    m_Head->SetParent(target, true);
    views::MoveTo(m_Head, Pos, m_HeadMoveTime).SetEase(tt::Ease::OutQuart);
  }
  FlyHead = false;
}

void LevelView::JumpMiddlePos() {
  tt::RectTransform* target = GetFlyTarget(player_);
  if (!target || !m_Content || player_ < 7) return;
  // Centres only near the last level played: for player level 20, a last level of 18 does and 17
  // does not. Zero counts as no last level.
  if (lastPlayed_ != 0 && std::abs(player_ - lastPlayed_) > 2) return;
  // A button 300 below the view's origin has y -300, so the content has to rise by 300.
  const float distance = -InView(target).y;
  tt::Tween::Kill(m_Content);
  // Moves by steps rather than to a fixed y: a segment recycled on the way shifts
  // the content by a whole segment, and the rest of the move follows from there.
  auto moved = std::make_shared<float>(0.f);
  tt::Tween::Virtual(m_Content, 0, distance, 1, [this, moved](float v) {
    // Adds only what is new since the last step: values of 40 and then 100 move the content by 40
    // and then 60.
    SetContentY(m_ContentY() + v - *moved);
    *moved = v;
  }).SetEase(tt::Ease::OutCubic);
}

void LevelView::Fly(int32_t levelID, int32_t star) {
  star = std::clamp(star, 0, flyStarCount);
  tt::RectTransform* target = GetFlyTarget(levelID);
  // Nothing to fly to: the map stays as it is and draggable.
  if (star == 0 || !target) return;
  // Must come before the assignments below, since it resets the same fields.
  StopFly();
  flyLevel_ = levelID;
  m_NeedFlyCount = star;
  _index = 0;
  if (m_ScrollView) m_ScrollView->SetBanDrag(true);
  // Shows the level with no stars until they arrive.
  for (auto& tree : m_LevelTrees) tree->UpdateData(player_, flyLevel_, _index);
  std::weak_ptr<int> alive = alive_;
  for (int i = 0; i < star; ++i) {
    tt::RectTransform* s = m_FlyStar[static_cast<size_t>(i)];
    if (!s) continue;
    // Stars 0, 1 and 2 start at x -400, 0 and 400, all at the same height.
    const tt::Vector2 from{400.f * static_cast<float>(i) - 400, -1592};
    s->setAnchoredPosition(from);
    views::SetScale(s, 1);
    views::SetActive(s, true);
    tt::Ref<tt::RectTransform> goal(target);
    // Follows the button, which may still be moving with the content.
    tt::Tween move = tt::Tween::Virtual(s, 0, 1, 1.5f, [this, s, from, goal](float k) {
      // If the button is destroyed on the way, the star heads for its own starting point.
      const tt::Vector2 to = goal ? InView(goal.get()) : from;
      s->setAnchoredPosition(from + (to - from) * k);
    });
    move.SetEase(tt::Ease::InOutCirc);
    tt::Sequence seq = tt::Sequence::Create();
    // The stars set off at 0, 0.3 and 0.6 s and need 1.5 + 0.2 s each, so they land at 1.7, 2.0
    // and 2.3 s.
    seq.AppendInterval(0.3f * static_cast<float>(i)).Append(move).Append(views::ScaleTo(s, 0, 0.2f));
    // Ties the sequence to its star, which is how StopFly ends it by killing the star's tweens.
    seq.SetTarget(s);
    seq.OnComplete([this, alive] {
      if (!alive.expired()) OpenFlower();
    });
  }
}

void LevelView::OpenFlower() {
  ++_index;
  ShowStarEveryOne(flyLevel_, _index);
  // Only the last landing goes on: it releases the drag and asks for a refresh, which reads the
  // saved stars again because flyLevel_ is now 0.
  if (_index < m_NeedFlyCount) return;
  flyLevel_ = 0;
  if (m_ScrollView) m_ScrollView->SetBanDrag(false);
  NeedUpdate = true;
  FlyHead = true;
}

void LevelView::ShowStarEveryOne(int32_t levelID, int32_t star) {
  for (const auto& tree : m_LevelTrees) {
    LevelBtn* btn = tree->Find(levelID);
    if (!btn) continue;
    views::SetEnabled(btn->m_Guo.get(), false);
    if (tt::GameObject* hua = btn->m_Hua.get()) hua->SetActive(true);
    views::SetActive(btn->Stars.get(), true);
    // Only ever raises the count, so a landing cannot take away stars already shown.
    if (btn->ShownStars() < star) btn->ShowStars(star);
  }
}

void LevelView::StopFly() {
  for (tt::RectTransform* s : m_FlyStar) {
    if (!s) continue;
    tt::Tween::Kill(s);
    views::SetActive(s, false);
  }
  // Tests flyLevel_ before it is cleared: the drag ban and the refresh concern only a flight that
  // was under way.
  if (flyLevel_ != 0 && m_ScrollView) m_ScrollView->SetBanDrag(false);
  if (flyLevel_ != 0) NeedUpdate = true;
  flyLevel_ = 0;
  m_NeedFlyCount = 0;
  _index = 0;
}

// ================================ controller ================================

void LevelViewCtrl::OpenFrom(const tt::Objects& data) {
  m_FlyStar = std::clamp(tt::BoxInt(data, 0), 0, LevelView::flyStarCount);
  // The second argument names the level that earned the stars; without it the current level is
  // taken.
  flyLevel_ = tt::BoxInt(data, 1, context_.Level().LevelID());
  m_FlyStarBool = m_FlyStar > 0 && flyLevel_ > 0;
  flyWait_ = 0;
  ViewCtrl::OpenFrom(data);
}

void LevelViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  if (LevelView* v = _View()) v->Jump(SavedLevel(), context_.Level().LevelID());
  if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) main->MapShown(true);
}

void LevelViewCtrl::CloseFrom(const tt::Objects& data) {
  // Ends the flight first, so no star lands on a closed map and the drag ban does not last into
  // the next opening.
  if (LevelView* v = _View()) v->StopFly();
  if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) main->MapShown(false);
  m_FlyStarBool = false;
  ViewCtrl::CloseFrom(data);
}

void LevelViewCtrl::DisposeFrom(const tt::Objects& data) {
  if (LevelView* v = _View()) v->StopFly();
  if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) main->MapShown(false);
  m_FlyStarBool = false;
  ViewCtrl::DisposeFrom(data);
}

void LevelViewCtrl::CtrlUpdate(float ms) {
  LevelView* v = _View();
  if (!v) return;
  // Runs before the flight check, so the segments have their IDs by the time Fly looks for the
  // level's button.
  v->Update(ms);
  if (!m_FlyStarBool || !v->ModelAllReady) return;
  flyWait_ += ms;
  if (flyWait_ < 30) return;
  v->Fly(flyLevel_, m_FlyStar);
  m_FlyStarBool = false;
  m_FlyStar = 0;
}

void LevelViewCtrl::ClickLevel(int32_t level) {
  Log::Warning(std::to_string(level));
  if (level > LevelView::kMaxLevel) return;
  if (level > SavedLevel()) {
    Log::Warning("当前关卡未解锁");
    return;
  }
  if (!HasRow(level)) {
    Log::Warning("level " + std::to_string(level) + " has no content yet");
    return;
  }
  // Clicks are ignored while stars are flying, so play does not start in the middle of a flight.
  if (LevelView* v = _View(); !v || !v->IsOpen() || v->Flying()) return;
  views::ClickSound();
  // Set before the message goes out, so that whoever handles PlayGame finds the chosen level.
  context_.PanelLevel().SetLevelID(level, 0);
  MessageSend::Send(MainMes::PlayGame);
}

void LevelViewCtrl::ProcessEvent(const MessageBody& msg) {
  switch (msg.msgId) {
    case LevelViewMes::ClickLevel: ClickLevel(tt::BoxInt(msg.objs, 0)); break;
    case LevelViewMes::CloseClick:
      views::ClickSound();
      // Leaving the map forgets a level chosen on it.
      context_.PanelLevel().SetLevelID(SavedLevel(), 0);
      UIManager<LevelViewCtrl>::CloseFrom();
      break;
    default: break;
  }
}

}  // namespace game
