#pragma once

namespace game {

// The board rectangle in world units: the inner wall faces and the drop row on top.
struct RuningMap {
  static constexpr float LeftMargin = -4.4f;
  static constexpr float RightMargin = 4.4f;
  static constexpr float TopMargin = 5.5f;
  static constexpr float BottomMargin = -6.5f;
};

}  // namespace game
