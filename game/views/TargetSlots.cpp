/*
 * Shows a level's targets in a fixed set of slots: Remember stores where the template nodes stand,
 * and Fill lays out icons, counts, ticks and frames from those homes, so Remember has to run
 * first.
 */
#include "game/views/TargetSlots.h"

#include <algorithm>
#include <string>

#include "engine/ui/Graphic.h"

namespace game {

namespace {
tt::Image* ImageOf(tt::RectTransform* t) { return t ? t->gameObject()->GetComponent<tt::Image>() : nullptr; }
tt::Text* TextOf(tt::RectTransform* t) { return t ? t->gameObject()->GetComponent<tt::Text>() : nullptr; }
}  // namespace

void TargetSlots::Remember() {
  iconHome = views::HomePositions(icon);
  countHome = views::HomePositions(count);
  tickHome = views::HomePositions(tick);
  frameHome = views::HomePositions(frame);
}

void TargetSlots::Fill(const IPanelLevel& level, const char* panel, bool ticks, bool alwaysTick) {
  const auto& targets = level.EliminateTargets();
  const size_t total = targets.size();
  views::LogExtraTargets(panel, total);
  // Targets past the last slot are dropped, which keeps the loop below inside the arrays.
  int32_t n = static_cast<int32_t>(std::min<size_t>(total, views::kTargetSlots));
  views::LayoutSlots(icon, iconHome, n, d);
  views::LayoutFollowers(count, countHome, n, d);
  views::LayoutFollowers(tick, tickHome, n, d);
  views::LayoutFollowers(frame, frameHome, n, d);
  for (int i = 0; i < n; ++i) {
    auto [id, left] = targets[static_cast<size_t>(i)];
    views::SetItemIcon(ImageOf(icon[i]), id);
    views::SetText(TextOf(count[i]), std::to_string(left));
    // With `ticks`, a `left` of 0 gives a tick; `alwaysTick` gives one even at 5.
    bool met = alwaysTick || (ticks && left <= 0);
    views::SetActive(tick[i], met);
    views::SetActive(count[i], !met);
  }
}

}  // namespace game
