#pragma once
// The gesture that opens the developer panel: a press in the top 200 pixels of the
// screen and a release there at least 100 pixels further right. The remote debug
// switch attaches it to the application's root object; it stays for the process.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace game {

class GMCommand : public tt::Component {
 public:
  static constexpr float kStrip = 200;
  static constexpr float kSwipe = 100;

  tt::Vector2 startPos{};
  void Update() override;

 private:
  bool pressed_ = false;  // the press began in the strip
};

}  // namespace game
