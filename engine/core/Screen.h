#pragma once
// The screen the game sees is always the design resolution, 1080 x 1920 pixels,
// origin bottom-left, y up. A window of any size shows it scaled and letterboxed;
// the platform converts window pixels to design pixels before anyone sees them.
namespace tt {

struct Screen {
  static constexpr int width = 1080;
  static constexpr int height = 1920;
  static constexpr float aspect = 1080.0f / 1920.0f;
};

}  // namespace tt
