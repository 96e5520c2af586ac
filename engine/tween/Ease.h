#pragma once
// Easing curves: map a normalised time t in [0, 1] to a progress value (0 at t = 0,
// 1 at t = 1; back and elastic curves overshoot in between).
#include <string_view>

namespace tt {

enum class Ease : int {
  Unset,  // the tween's kind picks its own default
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Count
};

// The ease tweens get when none is set.
constexpr Ease kDefaultEase = Ease::OutQuad;

// `overshoot` only matters to the back curves (1.70158 is the classic amount).
float EaseEvaluate(Ease ease, float t, float overshoot = 1.70158f);

// "OutBack" -> Ease::OutBack. Unknown names give `fallback`.
Ease EaseFromName(std::string_view name, Ease fallback = kDefaultEase);
bool TryEaseFromName(std::string_view name, Ease& out);
std::string_view EaseName(Ease ease);

}  // namespace tt
