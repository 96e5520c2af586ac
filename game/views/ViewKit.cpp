/*
 * Null-tolerant helpers that the panels call to animate, lay out and fill their nodes, plus sound
 * switching and event reports. The tween builders return an empty tween for a missing node, and
 * longer effects such as the no-gold flash and the banner chain them into a sequence targeted at
 * the node, so a repeat can kill the earlier run. Item icons depend on order: the item table and
 * atlas are loaded through WithItemIcons before SetItemIcon can find a sprite. The drag guide
 * report remembers its last stage between calls.
 */
#include "game/views/ViewKit.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"

#include "Frame/assets/AddressAssetPath.h"
#include "Frame/assets/AddressReferenceMgr.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/audio/MusicMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "Frame/ui/ViewBase.h"
#include "engine/core/Log.h"
#include "game/rules/LevelDataMgr.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Sprite.h"
#include "engine/core/ProcessState.h"
#include "services/publisher/ReportManager.h"

namespace game {

namespace views {

using Utils::Address::AddressAssetPath;

void PlaySound(int32_t id) { AudioMgr::Play(id); }

std::string LevelTitle(int32_t level) { return "关卡 " + std::to_string(level); }

bool AllLevelsDone(int32_t savedLevel) {
  const auto& rows = LevelDataMgr::Instance().m_TLevels;
  // The empty test matters because all_of is true for an empty list, which would count as finished
  // before the table is loaded. With a highest level of 50, a saved level of 50 answers false and
  // 51 true; a null row also answers false.
  return !rows.empty() && std::all_of(rows.begin(), rows.end(), [savedLevel](const auto& r) { return r && r->level < savedLevel; });
}

std::string PlayTitle(int32_t savedLevel) { return AllLevelsDone(savedLevel) ? "全部通关" : LevelTitle(savedLevel); }

// The lambdas hold the raw pointer, so the tween relies on being tied to g as its target; the same
// goes for the builders below.
tt::Tween FadeTo(tt::Graphic* g, float alpha, float seconds) {
  if (!g) return {};
  return tt::Tween::ToAlpha(
      g, [g] { return g->color(); }, [g](tt::Color c) { g->setColor(c); }, alpha, seconds);
}

tt::Tween ColorTo(tt::Graphic* g, tt::Color c, float seconds) {
  if (!g) return {};
  return tt::Tween::To<tt::Color>(
      g, [g] { return g->color(); }, [g](tt::Color v) { g->setColor(v); }, c, seconds);
}

tt::Tween ScaleTo(tt::Transform* t, float scale, float seconds) {
  if (!t) return {};
  return tt::DOScale(t, tt::Vector3{scale, scale, 1}, seconds);
}

tt::Tween MoveTo(tt::RectTransform* rt, tt::Vector2 anchored, float seconds) {
  if (!rt) return {};
  return tt::Tween::To<tt::Vector2>(
      rt, [rt] { return rt->anchoredPosition(); }, [rt](tt::Vector2 p) { rt->setAnchoredPosition(p); }, anchored,
      seconds);
}

tt::Tween FillTo(tt::Image* img, float fill, float seconds) {
  if (!img) return {};
  return tt::Tween::To<float>(
      img, [img] { return img->fillAmount(); }, [img](float f) { img->setFillAmount(f); }, fill, seconds);
}

void SetScale(tt::Transform* t, float s) {
  if (t) t->setLocalScale({s, s, 1});
}
void SetAlpha(tt::Graphic* g, float a) {
  if (g) g->setAlpha(a);
}
void SetActive(tt::Transform* t, bool on) {
  if (t) t->gameObject()->SetActive(on);
}
void SetActive(tt::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
void SetEnabled(tt::Component* c, bool on) {
  if (c) c->setEnabled(on);
}
void SetText(tt::Text* t, std::string_view s) {
  if (t && t->text() != s) t->setText(std::string(s));
}

void RollingNumber::Reset(int32_t value, tt::Text* text) {
  shown_ = target_ = value;
  // No shown number is -1 for a value of 0 or more, so Write sets the text even if the number
  // equals the last one written.
  written_ = -1;
  Write(text);
}

void RollingNumber::Update(float ms, tt::Text* text) {
  const double gap = target_ - shown_;
  if (gap == 0) return;
  // The gap is measured afresh each tick, so the speed drops as it closes. A gap of 900 runs at
  // 2000 a second, 32 in a 16 ms tick; a gap of 9 would give 20 a second and is raised to 30.
  const double step = std::max(std::fabs(gap) / kCatchUpSeconds, 30.0) * ms / 1000.0;
  // Lands exactly on the target once a step covers the gap, so it can't overshoot and the next
  // tick returns early.
  shown_ = std::fabs(gap) <= step ? target_ : shown_ + (gap > 0 ? step : -step);
  Write(text);
}

void RollingNumber::Write(tt::Text* text) {
  // The fraction is cut off: 41.9 still reads 41. Small steps therefore often leave the text
  // untouched.
  const int64_t v = static_cast<int64_t>(shown_);
  if (!text || v == written_) return;
  written_ = v;
  text->setText(std::to_string(v));
}

// A missing slot keeps {0, 0}, so the indexes still match those of the slots.
std::array<tt::Vector2, kTargetSlots> HomePositions(const std::array<tt::RectTransform*, kTargetSlots>& slots) {
  std::array<tt::Vector2, kTargetSlots> out{};
  for (int i = 0; i < kTargetSlots; ++i)
    if (slots[i]) out[i] = slots[i]->anchoredPosition();
  return out;
}

void LayoutSlots(const std::array<tt::RectTransform*, kTargetSlots>& slots,
                 const std::array<tt::Vector2, kTargetSlots>& home, int32_t n, tt::Vector2 d) {
  // Positions come from the stored home places, not the current ones, so laying out again with
  // another count doesn't drift. With d = {120, 0}, two targets sit 120 to the left and right of
  // the middle slot.
  const tt::Vector2 centre = home[1];
  for (int i = 0; i < kTargetSlots; ++i) {
    tt::RectTransform* s = slots[i];
    if (!s) continue;
    bool used = i < n;
    s->gameObject()->SetActive(used);
    if (!used) continue;
    if (n == 1) s->setAnchoredPosition(centre);
    else if (n == 2) s->setAnchoredPosition(i == 0 ? centre - d : centre + d);
    else s->setAnchoredPosition(home[i]);
  }
}

namespace {
std::string AimsKey() { return AddressAssetPath::Format(AddressAssetPath::SpriteAtlas, "Aims"); }
}  // namespace

constexpr const char* kViewAtlases[] = {"Aims", "Atlas_GameRun", "Atlas_Common", "Atlas_Main", "Atlas_LevelTree"};

void PreloadViewAtlases() {
  for (const char* name : kViewAtlases) {
    std::string error;
    // A failed atlas is logged and the loop goes on to the others.
    if (!tt::Assets::LoadNow(AddressAssetPath::Format(AddressAssetPath::SpriteAtlas, name), error))
      Log::DebugError(std::string("atlas ") + name + ": " + error);
  }
}

void LoadViewAtlases() {
  // No callback is passed: nothing here waits for the atlases.
  for (const char* name : kViewAtlases)
    Utils::Address::AddressReferenceMgr<tt::SpriteAtlas>::GetReference(
        AddressAssetPath::Format(AddressAssetPath::SpriteAtlas, name), nullptr);
}

// Loads in two steps, the table and then the atlas, and tests `alive` after each because the panel
// can go away during either. Only the weak pointer is captured, so a pending load doesn't keep the
// panel's token alive.
void WithItemIcons(std::weak_ptr<void> alive, std::function<void()> then) {
  using Utils::Tables::TXTReadMgr;
  auto step2 = [alive, then = std::move(then)] {
    if (alive.expired()) return;
    Utils::Address::AddressReferenceMgr<tt::SpriteAtlas>::GetReference(
        AimsKey(), [alive, then](const auto&) {
          if (!alive.expired() && then) then();
        });
  };
  TXTReadMgr<TXTData::TItems>::GetData(std::string(AddressAssetPath::ItemPath),
                                       [step2](const auto&) { step2(); });
}

void FlashNoGold(tt::Text* text, tt::Button* buy) {
  if (!text) return;
  if (buy) buy->setInteractable(false);
  // Ends an earlier flash on this text, which would otherwise keep fading it and hide it in the
  // middle of the new one. SetTarget below is what lets this call find the sequence.
  tt::Tween::Kill(text);
  SetActive(text, true);
  text->setColor({0, 0, 0, 0});
  // The end comes 2 s later (0.5 + 1 + 0.5), when either node may be gone, so the callback tests
  // references instead of using the raw pointers.
  tt::Ref<tt::Button> b(buy);
  tt::Ref<tt::Text> t(text);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(FadeTo(text, 1, 0.5f)).AppendInterval(1).Append(FadeTo(text, 0, 0.5f));
  seq.SetTarget(text);
  seq.OnComplete([b, t] {
    if (b) b->setInteractable(true);
    if (t) t->gameObject()->SetActive(false);
  });
}

bool SetItemIcon(tt::Image* img, int32_t itemId) {
  if (!img) return false;
  // Reads the cached table only and starts no load; before WithItemIcons has done its work this
  // can simply answer false.
  auto table = Utils::Tables::TXTReadMgr<TXTData::TItems>::Cached(std::string(AddressAssetPath::ItemPath));
  auto row = table ? table->Find(itemId) : nullptr;
  if (!row || row->SpritePath.empty()) return false;
  return img->SetSpriteByName("Aims/" + row->SpritePath);
}

void BringToFront(ViewBase* v) {
  tt::RectTransform* ui = v ? v->_ui.get() : nullptr;
  tt::Transform* parent = ui ? ui->parent() : nullptr;
  // Moves the node only if it isn't the last child already, so calling this every tick doesn't
  // reorder the layer each time.
  if (parent && parent->GetChild(parent->childCount() - 1) != ui) ui->SetAsLastSibling();
}

std::string Idx(std::string_view head, int i) { return std::string(head) + std::to_string(i); }

tt::RectTransform* RT(tt::Transform* t) { return dynamic_cast<tt::RectTransform*>(t); }

// Without a banner `done` runs at once, so a caller waiting for it still goes on. Otherwise it
// runs after 1.6 s: 0.3 in, 0.8 held, a 0.2 pull back to -50, and 0.3 out.
void PlayBanner(tt::RectTransform* banner, std::function<void()> done) {
  if (!banner) {
    if (done) done();
    return;
  }
  tt::Tween::Kill(banner);
  tt::Vector2 p = banner->anchoredPosition();
  banner->setAnchoredPosition({-800, p.y});
  tt::Sequence s = tt::Sequence::Create();
  s.Append(MoveTo(banner, {0, p.y}, 0.3f))
      .AppendInterval(0.8f)
      .Append(MoveTo(banner, {-50, p.y}, 0.2f))
      .Append(MoveTo(banner, {800, p.y}, 0.3f));
  s.SetTarget(banner);
  s.OnComplete(std::move(done));
}

bool ToggleSound() {
  JSoundsDataMgr& sounds = JSoundsDataMgr::Instance();
  // The sound switch alone decides the new state; music is set to the same value, so two switches
  // that differed agree afterwards.
  const bool on = !sounds.GetAudioSwitch();
  sounds.SetAudioSwitch(on);
  sounds.SetMusicSwitch(on);
  AudioMgr::SetAudioState(on);
  MusicMgr::SetMusicState(on);
  if (on)
    MusicMgr::RandomPlay(kMusicFirst, kMusicCount);
  else
    MusicMgr::Stop();
  return on;
}

void LogExtraTargets(const char* panel, size_t targets) {
  if (targets > static_cast<size_t>(kTargetSlots))
    Log::DebugError(std::string(panel) + ": " + std::to_string(targets) + " targets, only " +
                    std::to_string(kTargetSlots) + " slots; the rest are not shown");
}

void ReportOpened(UIView id) {
  if (auto* r = TavroSDK::ReportManager::Instance()) r->ViewOpened(UIViewName(id));
}

namespace {
constexpr int32_t kDragGuideId = 1;
constexpr const char* kDragGuideModule = "DragGuide";
// The stage seen by the last ReportDragGuide call, by which repeated calls are told from changes.
tt::ResettableStatic<int32_t> g_dragGuideStage{0};
}  // namespace

void ReportItemUsed(int32_t itemId, int32_t level) {
  if (auto* r = TavroSDK::ReportManager::Instance()) r->NewReport_item_use(std::to_string(itemId), level);
}

void ReportItemBought(const std::string& what, int32_t level) {
  if (auto* r = TavroSDK::ReportManager::Instance()) r->NewReport_item_buy(what, level);
}

void ReportLevelQuit() {
  if (auto* r = TavroSDK::ReportManager::Instance()) r->NewReportGameQuit();
}

void ReportDragGuide(int32_t stage, int32_t lastStage, int32_t level) {
  int32_t& last = g_dragGuideStage.get();
  if (stage == last) return;
  auto* r = TavroSDK::ReportManager::Instance();
  // With a last stage of 3, going 0, 1, 2, 3, 0 reports start, step, step, completion. Dropping
  // from 2 to 0 reports nothing, since the guide was left before its end.
  if (r && stage == 1) r->NewReportGuideStart(kDragGuideId, kDragGuideModule, level);
  else if (r && stage > 1) r->NewReportGuideStep(stage, kDragGuideModule, level);
  else if (r && last == lastStage) r->NewReportGuideComplete(kDragGuideId, kDragGuideModule, level);
  // Stored even without a reporter, so a change missed then isn't reported later.
  last = stage;
}

}  // namespace views

}  // namespace game
