#pragma once
// Small helpers the panels share: sounds, fades and moves of UI nodes, the target
// slots of the goal panels, and the item table plus "Aims" atlas behind their icons.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Frame/ui/UIView.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

class ViewBase;

namespace game {

namespace views {

constexpr int32_t kClickSound = 30032;
constexpr int32_t kPlaySound = 30033;
constexpr int32_t kPaySound = 30034;
constexpr int32_t kTargetSlots = 3;
constexpr int32_t kMusicFirst = 30001;  // the tracks a switched-on sound starts from
constexpr int32_t kMusicCount = 2;

void PlaySound(int32_t id);
inline void ClickSound() { PlaySound(kClickSound); }
// The sound switch of the HUD's settings bar and the main screen: flips the stored
// switch for sounds and music together, and starts or stops the music. Answers the
// new state.
bool ToggleSound();

// The no-gold line of a purchase panel: shown and faded in black over 0.5 s, held
// 1 s, faded out over 0.5 s, then hidden; the buy button is off meanwhile.
void FlashNoGold(tt::Text* text, tt::Button* buy);

// "关卡 " followed by the level number.
std::string LevelTitle(int32_t level);
// Past the level table's last row: the player has finished every level.
bool AllLevelsDone(int32_t savedLevel);
// The main screen's play button: the level title, or "全部通关" once every level is done.
std::string PlayTitle(int32_t savedLevel);

// Template node names: `head` followed by an index ("Image0"), and a node as its
// rectangle (null when it has none).
std::string Idx(std::string_view head, int i);
tt::RectTransform* RT(tt::Transform* t);

// Slides the banner in from the left, holds it, and out to the right; `done` closes.
void PlayBanner(tt::RectTransform* banner, std::function<void()> done);

// ---- tweens on UI nodes (all tied to the node, so they end with it) ----
tt::Tween FadeTo(tt::Graphic* g, float alpha, float seconds);
tt::Tween ColorTo(tt::Graphic* g, tt::Color c, float seconds);
tt::Tween ScaleTo(tt::Transform* t, float scale, float seconds);
tt::Tween MoveTo(tt::RectTransform* rt, tt::Vector2 anchored, float seconds);
tt::Tween FillTo(tt::Image* img, float fill, float seconds);
void SetScale(tt::Transform* t, float s);
void SetAlpha(tt::Graphic* g, float a);
void SetActive(tt::Transform* t, bool on);
void SetActive(tt::Component* c, bool on);  // the component's object
void SetEnabled(tt::Component* c, bool on);
// Leaves a text that already reads `s` as it is (nothing is copied then).
void SetText(tt::Text* t, std::string_view s);
// Draws the view above every other view of its layer (panels opened later included,
// when called each tick).
void BringToFront(ViewBase* v);

// A score shown on a panel: counts up to its target, fast for a big gap and never
// slower than 30 a second, and writes the text only when the shown number changes.
class RollingNumber {
 public:
  static constexpr float kCatchUpSeconds = 0.45f;
  void Reset(int32_t value, tt::Text* text);
  void SetTarget(int32_t value) { target_ = value; }
  int32_t target() const { return target_; }
  int32_t shown() const { return static_cast<int32_t>(shown_); }
  void Update(float ms, tt::Text* text);

 private:
  void Write(tt::Text* text);
  double shown_ = 0;
  int32_t target_ = 0;
  int64_t written_ = -1;
};

// ---- target slots ----
// Places up to three slots for `n` targets: one in the centre slot's place, two
// symmetric about it by `d`, three at their own places; unused slots are hidden.
// `home` are the template positions read when the view was built.
void LayoutSlots(const std::array<tt::RectTransform*, kTargetSlots>& slots,
                 const std::array<tt::Vector2, kTargetSlots>& home, int32_t n, tt::Vector2 d);
// Same layout for nodes that follow a slot (frames, counts, ticks).
inline void LayoutFollowers(const std::array<tt::RectTransform*, kTargetSlots>& nodes,
                            const std::array<tt::Vector2, kTargetSlots>& home, int32_t n, tt::Vector2 d) {
  LayoutSlots(nodes, home, n, d);
}
std::array<tt::Vector2, kTargetSlots> HomePositions(const std::array<tt::RectTransform*, kTargetSlots>& slots);

// Runs `then` once the item table and the "Aims" atlas are loaded (at once when
// they already are); `alive` is tested first, so a panel gone meanwhile is skipped.
void WithItemIcons(std::weak_ptr<void> alive, std::function<void()> then);
// The "Aims" sprite of an item (its row's SpritePath) on `img`; a missing row or
// sprite keeps the present one. True when set.
bool SetItemIcon(tt::Image* img, int32_t itemId);
// Starts loading the panels' sprite atlases (idempotent).
// Loads and registers every view atlas now. Template images look their sprite up
// when they are built, so boot calls this before the first view opens.
void PreloadViewAtlases();
void LoadViewAtlases();

// Logs the one line for target slots the panels cannot show.
void LogExtraTargets(const char* panel, size_t targets);

// ---- event reporting of the panels' moments (nothing without a reporter) ----
void ReportOpened(UIView id);
// An item used or bought in `level`.
void ReportItemUsed(int32_t itemId, int32_t level);
void ReportItemBought(const std::string& what, int32_t level);
// The player left the level (quit or retry).
void ReportLevelQuit();
// The first level's drag guide at `stage` (0 none, 1 the start, up to `lastStage`)
// in `level`: entering stage 1 reports the start, a later stage a step, going from
// `lastStage` to 0 the completion. Call it as often as wanted; only changes report.
void ReportDragGuide(int32_t stage, int32_t lastStage, int32_t level);

}  // namespace views

}  // namespace game
